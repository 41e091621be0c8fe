// The picture decode worker: one thread that builds the queued pictures in loading
// order, so that no more than one picture is half made at a time and the memory
// held stays what loading them all in turn holds. The main thread takes a picture
// when it first needs it: finished, being built (it waits), or not begun (it
// builds it itself, so the opening's picture never waits behind the others).
#include "platform/video/picture_decode.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/backends.h"

namespace kit {

namespace {

constexpr int max_jobs = 512; // as many as there are pictures

enum class Stage : uint8_t { none, queued, building, done };

struct Job {
    Stage stage = Stage::none;
    std::vector<uint8_t> bytes, companion; // while queued
    Picture *built = nullptr;              // when done
};

// All of it under `lock`, except what a builder has moved out of its job.
std::mutex lock;
std::condition_variable work_waiting; // the worker: a job queued, the gate opened, or stop
std::condition_variable job_done;     // the main thread: a job finished
Job jobs[max_jobs];
int first_queued = max_jobs; // no queued job below this index
bool stopping = false;
WorkerGate gate = WorkerGate::open;
bool held_until_shown = false;
int in_worker = -1;
int worker_builds = 0;
// A process that ends without kit_end (Xlib ends it when the display goes away)
// stops the worker on its way out: a running thread destroyed would abort it.
struct WorkerThread {
    std::thread thread;
    ~WorkerThread() { stop_picture_worker(); }
};
WorkerThread worker_thread;
std::thread &worker = worker_thread.thread;

int next_queued() {
    for (int i = first_queued; i < max_jobs; ++i)
        if (jobs[i].stage == Stage::queued) return i;
    return -1;
}

// Builds a job's picture from the bytes moved out of it, outside the lock.
Picture *build_from(std::vector<uint8_t> bytes, std::vector<uint8_t> companion) {
    return build_picture(bytes, companion);
}

void work() {
    std::unique_lock<std::mutex> held(lock);
    for (;;) {
        int i = -1;
        work_waiting.wait(held, [&] {
            if (stopping) return true;
            if (gate == WorkerGate::before_claim || held_until_shown) return false;
            i = next_queued();
            return i >= 0;
        });
        if (stopping) return;
        Job &job = jobs[i];
        job.stage = Stage::building;
        in_worker = i;
        first_queued = i + 1;
        std::vector<uint8_t> bytes = std::move(job.bytes), companion = std::move(job.companion);
        work_waiting.wait(held, [] { return stopping || gate != WorkerGate::after_claim; });
        held.unlock();
        Picture *built = build_from(std::move(bytes), std::move(companion));
        held.lock();
        job.built = built;
        job.stage = Stage::done;
        in_worker = -1;
        ++worker_builds;
        job_done.notify_all();
    }
}

} // namespace

void queue_picture_decode(int index, std::vector<uint8_t> &&bytes,
                          std::vector<uint8_t> &&companion) {
    if (index < 0 || index >= max_jobs) return;
    if (!background_decoding()) {
        Picture *built = build_from(std::move(bytes), std::move(companion));
        std::lock_guard<std::mutex> held(lock);
        jobs[index].built = built;
        jobs[index].stage = Stage::done;
        return;
    }
    {
        std::lock_guard<std::mutex> held(lock);
        Job &job = jobs[index];
        job.stage = Stage::queued;
        job.bytes = std::move(bytes);
        job.companion = std::move(companion);
        if (index < first_queued) first_queued = index;
        stopping = false;
    }
    if (!worker.joinable()) worker = std::thread(work);
    work_waiting.notify_one();
}

Picture *take_picture(int index) {
    if (index < 0 || index >= max_jobs) return nullptr;
    std::unique_lock<std::mutex> held(lock);
    Job &job = jobs[index];
    if (job.stage == Stage::queued) {
        job.stage = Stage::none;
        std::vector<uint8_t> bytes = std::move(job.bytes), companion = std::move(job.companion);
        held.unlock();
        return build_from(std::move(bytes), std::move(companion));
    }
    job_done.wait(held, [&] { return job.stage != Stage::building; });
    Picture *built = job.built;
    job.built = nullptr;
    job.stage = Stage::none;
    return built;
}

void stop_picture_worker() {
    if (!worker.joinable()) return;
    {
        std::lock_guard<std::mutex> held(lock);
        stopping = true;
    }
    work_waiting.notify_all();
    worker.join();
    std::lock_guard<std::mutex> held(lock);
    stopping = false;
    first_queued = 0; // a later worker looks at every job again
}

void forget_picture_decodes() {
    stop_picture_worker();
    std::lock_guard<std::mutex> held(lock);
    for (Job &job : jobs) {
        free_picture(job.built);
        job = Job{};
    }
    first_queued = max_jobs;
    in_worker = -1;
    worker_builds = 0;
    gate = WorkerGate::open;
}

void hold_picture_worker() {
    std::lock_guard<std::mutex> held(lock);
    held_until_shown = true;
}

void release_picture_worker() {
    {
        std::lock_guard<std::mutex> held(lock);
        if (!held_until_shown) return;
        held_until_shown = false;
    }
    work_waiting.notify_all();
}

bool background_decoding() {
    return backends().video->decodes_in_background();
}

int pictures_built_by_worker() {
    std::lock_guard<std::mutex> held(lock);
    return worker_builds;
}

void set_picture_worker_gate(WorkerGate g) {
    {
        std::lock_guard<std::mutex> held(lock);
        gate = g;
    }
    work_waiting.notify_all();
}

int picture_in_worker() {
    std::lock_guard<std::mutex> held(lock);
    return in_worker;
}

} // namespace kit
