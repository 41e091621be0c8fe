// ゾルテカ: the executable. The command line is ignored.
#include "shell/game.h"

int main() {
    return game_main();
}
