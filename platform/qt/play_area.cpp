// The client widget's events, handed to the main window.
#include "platform/qt/play_area.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include "platform/qt/main_window.h"

namespace platform::qt {

PlayArea::PlayArea(QWidget* parent, MainWindow& owner) : QWidget(parent), owner_(owner) {
    // Qt clears nothing before a paint, so owner_.paint must cover the whole region it is given or
    // old pixels stay.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    // Without tracking, Qt sends moves only while a button is held.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

void PlayArea::paintEvent(QPaintEvent* e) {
    QPainter painter(this);
    owner_.paint(painter, e->region());
}

void PlayArea::resizeEvent(QResizeEvent*) { owner_.layoutChanged(); }

void PlayArea::mouseMoveEvent(QMouseEvent* e) { send(platform::MouseAction::Move, e); }

// Qt's default double-click handler calls this too, so the second press of a double click is
// another LeftDown.
void PlayArea::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) send(platform::MouseAction::LeftDown, e);
    if (e->button() == Qt::RightButton) send(platform::MouseAction::RightDown, e);
}

void PlayArea::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) send(platform::MouseAction::LeftUp, e);
    if (e->button() == Qt::RightButton) send(platform::MouseAction::RightUp, e);
}

void PlayArea::send(platform::MouseAction action, QMouseEvent* e) {
    // buttons() is the state after the event: a LeftUp arrives with the left flag already false.
    owner_.mouse(action, e->position(), e->buttons() & Qt::LeftButton, e->buttons() & Qt::RightButton);
}

}  // namespace platform::qt
