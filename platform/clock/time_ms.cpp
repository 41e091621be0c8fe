// get_time_ms: the chosen clock's milliseconds.
#include "platform/backends.h"

uint32_t get_time_ms() {
    return kit::backends().clock->now_ms();
}
