// Ctrl+C, kill and a closed terminal end the game as the close box does, so the play time is kept.
#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

namespace platform::qt {

// While it exists, SIGINT, SIGTERM and SIGHUP call `onSignal` from the event loop (the handler only
// writes a byte to a pipe). One at a time; made after the audio device, which would otherwise
// claim those signals for itself. Main thread only.
class QuitSignals {
public:
    explicit QuitSignals(std::function<void()> onSignal);
    ~QuitSignals();
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    bool installed() const { return notifier_ != nullptr; }

private:
    std::function<void()> onSignal_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace platform::qt
