// Building a QDialog from a template and driving it with a dialog procedure.
#include "platform/qt/dialog_host.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>

#include "platform/qt/cp1252.h"
#include "platform/qt/main_window.h"

namespace platform::qt {

namespace {

// A wrapped explanatory text set a little smaller when it would not fit its place: the texts
// were measured against the original font, and a substitute with a taller line cuts the last line.
void fitText(QLabel* label) {
    // Starting from the parent's font gives a label that was shrunk for an earlier text its full
    // size back before the new text is measured.
    QFont font = label->parentWidget() ? label->parentWidget()->font() : label->font();
    label->setFont(font);
    // An 8 point font tries 7.5, 7, 6.5 and 6, stopping at the first size that fits; at 6 the text
    // stays even if it is still too tall. A label without word wrap reports a height of -1 and is
    // never shrunk.
    for (qreal size = font.pointSizeF() - 0.5;
         size >= 6 && label->heightForWidth(label->width()) > label->height(); size -= 0.5) {
        font.setPointSizeF(size);
        label->setFont(font);
    }
}

// Keeps from a dialog the keys that were not meant for it: those down when it appeared (their
// repeats and their release) and those pressed before it was on the screen or in its first
// moments there. A key pressed afresh after that goes through, repeats and release included.
class KeyGuard : public QObject {
public:
    KeyGuard(QWidget* dialog, int guardMs) : dialog_(dialog), guardMs_(guardMs) {
        opened_.start();
        qApp->installEventFilter(this);
    }
    ~KeyGuard() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        // Its first paint is when the player can first see it.
        if (type == QEvent::Paint && watched == dialog_ && !shown_.isValid()) shown_.start();
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || (widget != dialog_ && !dialog_->isAncestorOf(widget))) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const bool press = type != QEvent::KeyRelease;
        // A dialog that is never painted (its window hidden) still takes keys in the end.
        const qint64 seen = shown_.isValid() ? shown_.elapsed() : opened_.elapsed() - guardMs_;
        if (press && !key->isAutoRepeat() && seen >= guardMs_) fresh_.insert(key->key());
        const bool meant = fresh_.count(key->key()) != 0;
        if (type == QEvent::KeyRelease && !key->isAutoRepeat()) fresh_.erase(key->key());
        if (meant) return false;
        // Taken here, a shortcut does not run for it either.
        if (type == QEvent::ShortcutOverride) event->accept();
        return true;
    }

private:
    QWidget* dialog_;
    int guardMs_;
    QElapsedTimer opened_;
    QElapsedTimer shown_;
    std::set<int> fresh_;
};

// The dialog: Escape and the close box ask the procedure (command 2) instead of closing.
class TemplateDialog : public QDialog, public platform::DialogContext {
public:
    TemplateDialog(QWidget* parent, platform::DialogProcedure& procedure,
                   const std::function<void()>& repaint)
        : QDialog(parent), procedure_(procedure), repaint_(repaint) {
        // Without a window manager nobody turns Alt+F4 into the close box; with one it never
        // gets here.
        auto* close = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_F4), this);
        QObject::connect(close, &QShortcut::activated, this, [this] { reject(); });
    }

    // An id without a control, or a control of a kind not listed here, gives an empty text.
    std::string controlText(int id) const override {
        auto it = controls_.find(id);
        if (it == controls_.end()) return {};
        QWidget* w = it->second;
        if (auto* e = qobject_cast<QLineEdit*>(w)) return toCp1252(e->text());
        if (auto* e = qobject_cast<QPlainTextEdit*>(w)) {
            // The game's multi-line texts break lines with CR LF.
            return toCp1252(e->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
        }
        if (auto* b = qobject_cast<QAbstractButton*>(w)) return toCp1252(b->text());
        if (auto* g = qobject_cast<QGroupBox*>(w)) return toCp1252(g->title());
        if (auto* l = qobject_cast<QLabel*>(w)) return toCp1252(l->text());
        return {};
    }

    void setControlText(int id, std::string_view text) override {
        auto it = controls_.find(id);
        if (it == controls_.end()) return;
        QWidget* w = it->second;
        QString t = fromCp1252(text);
        // Qt breaks lines at LF alone, so "a\r\nb" is shown as "a\nb"; controlText puts the CR
        // back when it reads a multi-line edit.
        t.remove(QLatin1Char('\r'));
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->setText(t);
        else if (auto* e = qobject_cast<QPlainTextEdit*>(w))
            e->setPlainText(t);
        else if (auto* b = qobject_cast<QAbstractButton*>(w))
            b->setText(t);
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            g->setTitle(t);
        else if (auto* l = qobject_cast<QLabel*>(w)) {
            l->setText(t);
            // The new text may need a smaller font than the old one, or allow a larger one.
            if (l->wordWrap()) fitText(l);
        }
        // A procedure may block right after a change (the login's "Sending..." before the
        // registration): paint the control now rather than when the event loop runs again.
        if (w->isVisible()) w->repaint();
    }

    void setFocus(int id) override {
        auto it = controls_.find(id);
        if (it != controls_.end()) it->second->setFocus();
    }

    void setTitle(std::string_view title) override { setWindowTitle(fromCp1252(title)); }

    // Only records the result. The dialog closes when the procedure's handler has returned, in
    // commandFrom or the ticker, so a procedure can go on using this context after calling end. If
    // init calls it, run never shows the dialog.
    void end(int result) override {
        ended_ = true;
        result_ = result;
    }

    // Starts the periodic tick, changes its interval if it is already running, or stops it for
    // zero and negative values.
    void setTicker(int ms) override {
        if (ms <= 0) {
            ticker_.stop();
            return;
        }
        // The timer is connected once only; a second connection would call tick twice per timeout.
        if (!tickerConnected_) {
            QObject::connect(&ticker_, &QTimer::timeout, this, [this] {
                if (ended_) return;
                procedure_.tick(*this);
                if (ended_) done(result_);
            });
            tickerConnected_ = true;
        }
        ticker_.start(ms);
    }

    void init() { procedure_.init(*this); }

    // Button clicks, Return and reject all arrive here. Once the procedure has ended the dialog,
    // further commands are dropped, so the first close is not followed by another.
    void commandFrom(int id) {
        if (ended_) return;
        procedure_.command(*this, id);
        if (ended_) done(result_);
    }

    bool ended() const { return ended_; }
    int result() const { return result_; }

    // Filled by run and keyed by the template's id. The widgets belong to the dialog as its Qt
    // children, not to this map. If an id repeats, the control created last is the one reached by
    // it.
    std::map<int, QWidget*> controls_;

protected:
    // The base class's reject is not called, so the dialog stays open unless the procedure calls
    // end in answer to the command.
    void reject() override { commandFrom(platform::cancelCommand); }
    void moveEvent(QMoveEvent* e) override {
        QDialog::moveEvent(e);
        // Moves made before the dialog is visible uncover nothing and need no repaint.
        if (repaint_ && isVisible()) repaint_();
    }
    void keyPressEvent(QKeyEvent* e) override {
        // Return in a multi-line edit is typing; elsewhere it chooses the default button.
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
            !qobject_cast<QPlainTextEdit*>(focusWidget())) {
            // The default button is chosen even if another button has the focus. If several are
            // marked as default, the lowest id wins, as the map is ordered by id.
            for (auto& [id, w] : controls_)
                if (auto* b = qobject_cast<QPushButton*>(w); b && b->isDefault()) {
                    commandFrom(id);
                    return;
                }
            // Without a default button the key is swallowed here, so QDialog's own Return handling
            // never runs.
            return;
        }
        QDialog::keyPressEvent(e);
    }

private:
    platform::DialogProcedure& procedure_;
    const std::function<void()>& repaint_;
    QTimer ticker_;
    bool tickerConnected_ = false;
    bool ended_ = false;
    int result_ = 0;
};

// The window under a closed dialog gets the keyboard back; without a window manager nobody else
// would give it, and the game would ignore the keys.
void giveBackFocus(QWidget* owner) {
    // The owner is null for a message shown without one.
    if (owner && owner->isVisible()) owner->activateWindow();
}

}  // namespace

// A dialog or message opened from within another dialog's procedure belongs to that dialog, so it
// stacks above it; otherwise it belongs to the main window, or to nothing when there is no owner.
QWidget* DialogHost::parent() const {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    return owner_ ? owner_->widget() : nullptr;
}

int DialogHost::factor() const { return owner_ ? std::max(1, owner_->scale()) : 1; }

QFont DialogHost::dialogFont(const platform::DialogTemplate& dialog, int factor) {
    QFont font(fromCp1252(dialog.fontName));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize((dialog.fontPointSize > 0 ? dialog.fontPointSize : 8) * std::max(1, factor));
    return font;
}

DialogHost::BaseUnits DialogHost::baseUnits(const QFont& font) {
    QFontMetrics m(font);
    // The average width of the Latin letters, rounded, as the dialog manager measures it.
    int sum = m.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    BaseUnits u;
    // The sum covers 52 letters, so sum / 26 is twice the average, and adding 1 before halving
    // rounds it. A sum of 338 gives 13, then 14 / 2 = 7 for an average of 6.5. The lower limit of
    // 1 keeps controls from collapsing to nothing.
    u.x = std::max(1, (sum / 26 + 1) / 2);
    u.y = std::max(1, m.height());
    return u;
}

int DialogHost::run(const platform::DialogTemplate& t, platform::DialogProcedure& procedure) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return -1;

    QPointer<QWidget> owner = parent();
    TemplateDialog dialog(owner, procedure, repaint_);
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (t.closeBox) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    dialog.setWindowFlags(flags);
    dialog.setWindowTitle(fromCp1252(t.title));
    QFont font = dialogFont(t, factor());
    dialog.setFont(font);
    BaseUnits u = baseUnits(font);
    auto px = [&](int x, int y, int w, int h) {
        return QRect(x * u.x / 4, y * u.y / 8, w * u.x / 4, h * u.y / 8);
    };
    dialog.setFixedSize(t.width * u.x / 4, t.height * u.y / 8);

    QWidget* first = nullptr;
    // Group boxes first, so that the fields they frame lie above them.
    for (bool groups : {true, false}) {
        for (const auto& c : t.controls) {
            if ((c.kind == platform::ControlKind::GroupBox) != groups) continue;
            QWidget* w = nullptr;
            QString text = fromCp1252(c.text);
            switch (c.kind) {
            case platform::ControlKind::StaticText: {
                auto* l = new QLabel(text, &dialog);
                l->setTextFormat(Qt::PlainText);
                l->setWordWrap(true);
                l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
                w = l;
                break;
            }
            case platform::ControlKind::GroupBox: w = new QGroupBox(text, &dialog); break;
            case platform::ControlKind::PushButton: {
                auto* b = new QPushButton(text, &dialog);
                b->setAutoDefault(false);
                b->setDefault(c.defaultButton);
                int id = c.id;
                QObject::connect(b, &QPushButton::clicked, &dialog,
                                 [&dialog, id] { dialog.commandFrom(id); });
                w = b;
                break;
            }
            case platform::ControlKind::Edit:
                if (c.multiLine) {
                    auto* e = new QPlainTextEdit(&dialog);
                    e->setReadOnly(c.readOnly);
                    e->setPlainText(text);
                    e->setVerticalScrollBarPolicy(c.verticalScroll ? Qt::ScrollBarAsNeeded
                                                                   : Qt::ScrollBarAlwaysOff);
                    if (!c.border) {
                        e->setFrameShape(QFrame::NoFrame);
                        e->viewport()->setAutoFillBackground(false);
                        // Text on the dialog face, like a label: it must not take the keys.
                        if (c.readOnly) e->setFocusPolicy(Qt::NoFocus);
                    } else {
                        // Black text on white character cells, as the game's text boxes are.
                        QPalette p = e->palette();
                        p.setColor(QPalette::Base, Qt::white);
                        p.setColor(QPalette::Text, Qt::black);
                        e->setPalette(p);
                    }
                    w = e;
                } else {
                    auto* e = new QLineEdit(text, &dialog);
                    if (c.maxLength > 0) e->setMaxLength(c.maxLength);
                    if (c.password) e->setEchoMode(QLineEdit::Password);
                    e->setReadOnly(c.readOnly);
                    e->setFrame(c.border);
                    w = e;
                }
                break;
            }
            w->setGeometry(px(c.x, c.y, c.width, c.height));
            if (auto* l = qobject_cast<QLabel*>(w)) fitText(l);
            w->setObjectName(QStringLiteral("control%1").arg(c.id));
            dialog.controls_[c.id] = w;
            if (!first && w->focusPolicy() != Qt::NoFocus && c.kind != platform::ControlKind::GroupBox &&
                c.kind != platform::ControlKind::StaticText)
                first = w;
        }
    }
    if (first) first->setFocus();

    dialog.init();
    if (dialog.ended()) return dialog.result();
    if (onShown) onShown(&dialog);
    std::optional<KeyGuard> guard;
    if (t.keyGuardMs > 0) guard.emplace(&dialog, t.keyGuardMs);
    dialog.exec();
    guard.reset();
    giveBackFocus(owner);
    if (repaint_) repaint_();
    return dialog.ended() ? dialog.result() : -1;
}

platform::MessageAnswer DialogHost::messageBox(std::string_view text, std::string_view caption,
                                               platform::MessageButtons buttons,
                                               const platform::MessageTexts& texts) {
    return showMessageBox(parent(), text, caption, buttons, texts);
}

platform::MessageAnswer DialogHost::messageBoxWithoutOwner(std::string_view text, std::string_view caption,
                                                           platform::MessageButtons buttons,
                                                           const platform::MessageTexts& texts) {
    return showMessageBox(nullptr, text, caption, buttons, texts);
}

platform::MessageAnswer DialogHost::showMessageBox(QWidget* ownerWidget, std::string_view text,
                                                   std::string_view caption, platform::MessageButtons buttons,
                                                   const platform::MessageTexts& texts) {
    using platform::MessageAnswer;
    using platform::MessageButtons;
    MessageAnswer none = buttons == MessageButtons::Ok      ? MessageAnswer::Ok
                         : buttons == MessageButtons::YesNo ? MessageAnswer::No
                                                            : MessageAnswer::Cancel;
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return none;

    QPointer<QWidget> owner = ownerWidget;
    QMessageBox box(owner);
    if (factor() > 1) {
        QFont font = box.font();
        font.setPointSizeF(font.pointSizeF() * factor());
        box.setFont(font);
    }
    QString body = fromCp1252(text);
    body.remove(QLatin1Char('\r'));
    box.setText(body);
    box.setTextFormat(Qt::PlainText);
    box.setWindowTitle(fromCp1252(caption));
    std::map<QAbstractButton*, MessageAnswer> answers;
    auto add = [&](const std::string& label, QMessageBox::ButtonRole role, MessageAnswer a) {
        QPushButton* b = box.addButton(fromCp1252(label), role);
        answers[b] = a;
        return b;
    };
    switch (buttons) {
    case MessageButtons::Ok:
        box.setEscapeButton(add(texts.ok, QMessageBox::AcceptRole, MessageAnswer::Ok));
        break;
    case MessageButtons::OkCancel:
        box.setDefaultButton(add(texts.ok, QMessageBox::AcceptRole, MessageAnswer::Ok));
        box.setEscapeButton(add(texts.cancel, QMessageBox::RejectRole, MessageAnswer::Cancel));
        break;
    case MessageButtons::YesNo:
        box.setDefaultButton(add(texts.yes, QMessageBox::YesRole, MessageAnswer::Yes));
        box.setEscapeButton(add(texts.no, QMessageBox::NoRole, MessageAnswer::No));
        break;
    }
    if (onShown) onShown(&box);
    box.exec();
    giveBackFocus(owner);
    if (repaint_) repaint_();
    auto it = answers.find(box.clickedButton());
    return it == answers.end() ? none : it->second;
}

// Blocks until the message is answered, then ends the process; it does not return to the caller.
void endWithMessage(DialogHost& dialogs, std::string_view text, std::string_view caption) {
    dialogs.messageBoxWithoutOwner(text, caption, platform::MessageButtons::Ok, {});
    // The sound and music threads are still running: leave without the static destructors, which
    // would pull their objects away under them, and keep the status 0 the player expects.
    std::fflush(nullptr);
    // _Exit need not write out buffered stdio data, so the fflush has to come first.
    std::_Exit(0);
}

}  // namespace platform::qt
