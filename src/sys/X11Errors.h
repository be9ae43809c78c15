#pragma once

namespace sys {

// Under Xlib's own handler an X protocol error ends the program, whatever request the server refused: the
// focus given to a window that is mapped but not yet viewable (as a window manager that has only just
// started leaves it), a property asked of a window that has just gone. From this call on, such an error is
// told on standard error, once for each kind, and the program goes on. Does nothing where there is no Xlib.
//
// SDL's video start-up sets a handler of its own, which hands every error on to the handler in force before
// it (Xlib's, which ends the program, unless this was called first), and its end puts that one back; around a
// few calls SDL sets one for the moment and then puts back whichever was in force. So this handler gets every
// error when it is set before SDL's video starts, and is the one in force when it is set after.
//
// A connection lost to the server is no such error: Xlib's handler for it tells so and ends the program.
void TellX11ErrorsAndGoOn();

} // namespace sys
