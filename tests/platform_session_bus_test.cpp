// The game never has a message bus launched for it, and never hides the session's
// own from SDL.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/life/session_bus.h"
#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;

// The test program names no bus for all tests; each case puts back what it found.
class SessionBus : public testing::Test {
  protected:
    void SetUp() override {
        if (const char *v = std::getenv("DBUS_SESSION_BUS_ADDRESS")) address_ = v;
        if (const char *v = std::getenv("XDG_RUNTIME_DIR")) runtime_ = v;
    }
    void TearDown() override {
        put_back("DBUS_SESSION_BUS_ADDRESS", address_);
        put_back("XDG_RUNTIME_DIR", runtime_);
    }
    static void put_back(const char *name, const std::optional<std::string> &value) {
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    std::optional<std::string> address_, runtime_;
};

TEST_F(SessionBus, OnlyASessionWithoutABusIsToldItHasNone) {
    GameFolder folder; // a fresh runtime folder, with or without a bus in it
    const fs::path runtime = folder.dir / "runtime";
    fs::create_directories(runtime);
    struct Case {
        const char *what;
        const char *address; // null: not set
        const char *runtime_dir;
        bool bus_socket;
        const char *expected; // null: still not set
    };
    const std::string runtime_text = runtime.string();
    const Case cases[] = {
        {"a named bus is kept", "unix:path=/run/user/1000/bus", runtime_text.c_str(), false,
         "unix:path=/run/user/1000/bus"},
        {"the user's bus is left for libdbus to find", nullptr, runtime_text.c_str(), true,
         nullptr},
        {"no bus anywhere", nullptr, runtime_text.c_str(), false, "disabled:"},
        {"no runtime folder", nullptr, nullptr, false, "disabled:"},
        {"an empty runtime folder name", nullptr, "", false, "disabled:"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(runtime / "bus");
        if (c.bus_socket) write_bytes(runtime / "bus", {});
        put_back("DBUS_SESSION_BUS_ADDRESS",
                 c.address ? std::optional<std::string>(c.address) : std::nullopt);
        put_back("XDG_RUNTIME_DIR",
                 c.runtime_dir ? std::optional<std::string>(c.runtime_dir) : std::nullopt);

        kit::go_without_a_bus_where_there_is_none();

        const char *now = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        if (c.expected) {
            ASSERT_NE(now, nullptr);
            EXPECT_STREQ(now, c.expected);
        } else {
            EXPECT_EQ(now, nullptr);
        }
    }
}

} // namespace
