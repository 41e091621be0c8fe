// Pictures decoded away from the start-up. load_image and load_tile_sheet accept a
// picture as soon as its file is read and its PNG header is good (pictures.cpp);
// its pixels are made here: on one worker thread, in loading order, while the game
// already runs its first passes, or on the main thread by the first draw that needs
// a picture the worker has not begun. Headless runs decode at once by default, so
// tests, tools and replays see every picture finished when its load answers.
//
// Everything here is called from the main thread; only build_picture runs on the
// worker. The worker touches nothing but the bytes it was handed and the picture it
// builds, which it hands back under the lock. Nothing outside platform/ includes
// this header.
#pragma once

#include <cstdint>
#include <vector>

namespace kit {

struct Picture;

// Makes the drawable picture from a PNG file's bytes and its "_a" companion's
// (empty when there is none). Answers nullptr when the picture data is damaged or
// there is no memory for it. Touches nothing but its arguments and the picture it
// answers, so it may run on the worker (pictures.cpp).
Picture *build_picture(const std::vector<uint8_t> &bytes, const std::vector<uint8_t> &companion);
void free_picture(Picture *picture);

// Hands over the bytes of picture `index` (0 to 511), whose header was accepted:
// built now when decoding is not in the background, else queued for the worker.
void queue_picture_decode(int index, std::vector<uint8_t> &&bytes,
                          std::vector<uint8_t> &&companion);
// The picture built for `index`, once: waits for the worker when it is building it,
// builds it here when the worker has not begun it. nullptr when damaged.
Picture *take_picture(int index);
// The worker finishes the picture in hand and ends; pictures not yet begun stay
// queued and take_picture builds them. kit_end, and before the pictures are reset.
void stop_picture_worker();
// Stops the worker and drops every queued and every built, untaken picture
// (reset_images, which forgets all pictures).
void forget_picture_decodes();

// The window holds the worker from its opening until its first picture is on the
// screen: until then the main thread builds the pictures the first passes draw as
// they are drawn, and the others wait instead of competing with them for the
// processor and for fresh memory. Released, the worker goes on in loading order.
void hold_picture_worker();
void release_picture_worker();

// Whether pictures are decoded in the background: always with the SDL window;
// headless only when asked (headless_set_background_decoding).
bool background_decoding();
// How many pictures the worker has built so far (tests tell a picture built here
// from one the worker built).
int pictures_built_by_worker();

// For tests of the hand-over: where the worker holds. open: it works freely;
// before_claim: it begins no picture; after_claim: it takes the next picture and
// holds before building it. Open again after headless_enable.
enum class WorkerGate { open, before_claim, after_claim };
void set_picture_worker_gate(WorkerGate gate);
// The picture the worker has taken and not yet handed back, or -1.
int picture_in_worker();

} // namespace kit
