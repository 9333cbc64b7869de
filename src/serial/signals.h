// The door's signals: a hang-up or a termination request is recorded and
// acts as a carrier loss, so the session still ends through the logoff.
#pragma once

namespace satchel::serial {

// SIGPIPE and SIGXFSZ ignored; SIGHUP and SIGTERM only recorded, so that
// they act as a carrier loss and the session still ends through the normal
// logoff.
void InstallSignalHandlers();
bool HangupSignalled();

}  // namespace satchel::serial
