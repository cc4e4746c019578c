#include "kavril/tools.h"

void game_menu() {}
