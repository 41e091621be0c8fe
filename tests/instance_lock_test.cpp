// The instance lock belongs to the running game alone: a child it forked (the
// system's message box runs in one) does not keep it once the game is gone, and a
// second start refused by it says why.
#include <gtest/gtest.h>

#include "platform/life/life.h"
#include "tests/lock_holder.h"
#include "tests/screens_fixture.h"

namespace {

// The game killed while a box is up: the game (a child here) takes the lock and
// forks the box's process, then dies by SIGKILL; the box lives on.
TEST(InstanceLock, AKilledGamesLeftoverChildDoesNotKeepTheLock) {
    GameFolder folder;
    const std::string path = (folder.dir / "instance.lock").string();
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    pid_t game = fork();
    if (game == 0) {
        close(report[0]);
        if (!kit::take_lock_file(path)) _exit(1);
        pid_t box = fork();
        if (box == 0) {
            alarm(60);
            for (;;)
                pause();
        }
        if (write(report[1], &box, sizeof box) != sizeof box) _exit(1);
        for (;;)
            pause();
    }
    close(report[1]);
    pid_t box = -1;
    ASSERT_EQ(read(report[0], &box, sizeof box), ssize_t(sizeof box));
    close(report[0]);
    EXPECT_FALSE(lock_holder::free_for_another_process(path)); // the game holds it
    lock_holder::end(game);
    EXPECT_EQ(kill(box, 0), 0); // the box is still up
    EXPECT_TRUE(lock_holder::free_for_another_process(path));
    kill(box, SIGKILL);
}

// A second copy ends as before (-1), but says why: one line on stderr and a box.
TEST(InstanceLock, ASecondStartSaysTheGameIsAlreadyRunning) {
    GameFolder folder;
    fresh_game();
    headless_use_instance_lock(true);
    pid_t other = lock_holder::hold_elsewhere(instance_lock_path());
    ASSERT_GT(other, 0);
    testing::internal::CaptureStderr();
    int code = game_main();
    std::string said = testing::internal::GetCapturedStderr();
    lock_holder::end(other);
    headless_use_instance_lock(false);

    EXPECT_EQ(code, -1);
    EXPECT_EQ(said, "zoruteka: ゾルテカはすでに起動しています (another copy is running)\n");
    auto boxes = headless_log_of(LogKind::message_box);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "ゾルテカ\nゾルテカはすでに起動しています。");
    EXPECT_EQ(headless_pass(), 0); // no pass was run
}

} // namespace
