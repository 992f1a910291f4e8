// The game's push buttons: their look, caption and place at the window's factor.
#include "platform/qt/button_window.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QStyle>
#include <algorithm>

#include "platform/qt/cp1252.h"
#include "platform/qt/main_window.h"

namespace platform::qt {

namespace {

// The buttons' look: the game's night-blue panels with a gold rim, the face lighter under the
// pointer and darker while pressed. The blank filler at the bottom is the same panel without the
// pointer's changes, since it does nothing.
const char* const buttonStyle =
    "QPushButton { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #2c3c7c, stop:1 #18214e);"
    " border: 1px solid #f4c400; border-radius: 4px; }"
    "QPushButton:hover { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #3c50a0, stop:1 #222e66); }"
    "QPushButton:pressed { background: #101838; }"
    "QPushButton[filler=\"true\"], QPushButton[filler=\"true\"]:hover, QPushButton[filler=\"true\"]:pressed {"
    " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #22306a, stop:1 #141c44);"
    " border: 1px solid #8c7428; }"
    "QLabel { color: #fff4d0; background: transparent; }";

}  // namespace

ButtonWindow::ButtonWindow(QWidget* parent, MainWindow& owner, bool multiLine)
    : owner_(owner), button_(new QPushButton(parent)), label_(new QLabel(button_)) {
    button_->setFocusPolicy(Qt::NoFocus);
    button_->setStyleSheet(QString::fromLatin1(buttonStyle));
    label_->setTextFormat(Qt::PlainText);
    label_->setWordWrap(multiLine);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label_->setAttribute(Qt::WA_TransparentForMouseEvents);
    QObject::connect(button_, &QPushButton::clicked, button_, [this] { owner_.command(0, this); });
    button_->show();
}

void ButtonWindow::setText(std::string_view text) {
    label_->setText(fromCp1252(text));
    bool filler = label_->text().isEmpty();
    if (button_->property("filler").toBool() != filler) {
        button_->setProperty("filler", filler);
        button_->style()->unpolish(button_);
        button_->style()->polish(button_);
    }
    owner_.layoutButtons();
}

void ButtonWindow::move(int x, int y, int width, int height) {
    logical_ = QRect(x, y, width, height);
    owner_.layoutButtons();
}

int ButtonWindow::faceWidth() const {
    return std::max(0, owner_.deviceRect(0, 0, logical_.width(), 0).width() - 12 * owner_.scale());
}

int ButtonWindow::fittingPixels(int from, int to) const {
    QFont font = button_->font();
    const QStringList lines = label_->text().split(QLatin1Char('\n'));
    for (int px = from; px > to; --px) {
        font.setPixelSize(px);
        QFontMetrics metrics(font);
        int widest = 0;
        for (const QString& line : lines) {
            if (label_->wordWrap()) {
                for (const QString& word : line.split(QLatin1Char(' ')))
                    widest = std::max(widest, metrics.horizontalAdvance(word));
            } else {
                widest = std::max(widest, metrics.horizontalAdvance(line));
            }
        }
        if (widest <= faceWidth()) return px;
    }
    return to;
}

void ButtonWindow::apply(int pixels) {
    int k = owner_.scale();
    QRect r = owner_.deviceRect(logical_.x(), logical_.y(), logical_.width(), logical_.height());
    button_->setGeometry(r);
    QFont font = button_->font();
    font.setPixelSize(pixels);
    label_->setFont(font);
    // The caption keeps inside the button's face; what does not fit is cut, not moved.
    label_->setGeometry(6 * k, 3 * k, faceWidth(), std::max(0, r.height() - 6 * k));
    button_->update();
}

}  // namespace platform::qt
