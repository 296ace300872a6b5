/*
 * Formats an export's progress line and supplies the callback that redraws it in place on standard
 * error. Copies of the callback share one state: the first report's time, the base for rate and
 * remaining time, and the last redraw's time, which limits the drawing.
 */
#include "app/terminal_progress.h"

#include <chrono>
#include <memory>

#include "platform/terminal.h"

namespace lgx {

std::string ProgressLineText(int total, int position, double elapsedSec) {
    std::string s = "Записей " + std::to_string(position) + " из " + std::to_string(total);
    // The first report has zero elapsed time, so it shows counts only; this also keeps the
    // divisions below from dividing by zero.
    if (elapsedSec <= 0 || position <= 0) return s;
    const double rate = position / elapsedSec;
    s += ", " + std::to_string(static_cast<long long>(rate + 0.5)) + " в сек.";
    if (total > position) {
        // 10 of 100 records after 10 s give rate 1 and 90 s left, shown as 1:30.
        const long long left = static_cast<long long>((total - position) / rate + 0.5);
        const long long sec = left % 60, min = left / 60;
        s += ", осталось " + std::to_string(min) + ":" + (sec < 10 ? "0" : "") + std::to_string(sec);
    }
    return s;
}

TExportProgressEvent MakeTerminalProgress() {
    if (!StdErrIsTerminal()) return {};
    using Clock = std::chrono::steady_clock;
    struct State {
        Clock::time_point start{};  // the first report: the rate counts from there
        Clock::time_point shown{};
        bool started = false;
    };
    auto st = std::make_shared<State>();
    return [st](int total, int position, const std::string&) {
        const auto now = Clock::now();
        if (!st->started) {
            st->started = true;
            st->start = now;
        }
        const bool last = position >= total;
        // The last report passes regardless, so the final count and line break get written.
        if (!last && now - st->shown < std::chrono::milliseconds(200)) return;
        st->shown = now;
        const double elapsed = std::chrono::duration<double>(now - st->start).count();
        // The escape sequence erases what remains of a longer previous line.
        StdErrWrite("\r" + ProgressLineText(total, position, elapsed) + "\x1b[K" + (last ? "\n" : ""));
    };
}

}  // namespace lgx
