// The host imitation in one include: writers of every host file the door
// reads, readers for tests, and the sample node.
#pragma once

#include "mkbbs/sample_node.h"
#include "mkbbs/sim_door_files.h"
#include "mkbbs/sim_files.h"
#include "mkbbs/sim_host_files.h"
#include "mkbbs/sim_lists.h"
#include "mkbbs/sim_message_base.h"
