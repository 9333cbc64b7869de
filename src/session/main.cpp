// satchel CONFIGPATH: the door, started by the BBS for one caller.
#include "session/session.h"

int main() { return 0; }
