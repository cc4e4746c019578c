// Keeps the terminal up to date while the program works without waiting
// for a key: a helper thread raises `render_due` (and the key hint, so that
// the next "is a key waiting?" looks) 50 ms after text was written into the
// screen model, or at once after the terminal's size changed. The program's
// own thread does the drawing when it next writes or checks for a key, so
// the screen model is never touched from two threads.
//
// The thread sleeps while nothing is written: no wake-ups while the program
// is idle. It blocks every signal, so that signals reach the program's
// thread as before.
#pragma once

#include <atomic>

namespace dos::host {

extern std::atomic<bool> render_due;

// Text went into the screen model: a render is due within 50 ms. Cheap
// when called again before that render (one relaxed load).
void screen_written();
// The program's thread takes the due render (before drawing).
inline bool take_render_due() {
    return render_due.load(std::memory_order_relaxed) && render_due.exchange(false, std::memory_order_relaxed);
}

}  // namespace dos::host
