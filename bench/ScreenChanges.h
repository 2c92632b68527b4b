#pragma once
// The changes of an X server's screen as they happen, watched on a thread of its own
// through the DAMAGE extension on the root window: each drawing that reaches the frame
// buffer is stamped with the steady clock as its event arrives, from the first window
// mapped since the last clear() on (what went before, such as the last window's removal,
// is not the program's). The benches time a start "by the screen" with it: from the
// process's start to the last change it made.
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <poll.h>
#include <thread>
#include <vector>

namespace bench {

class ScreenChanges {
public:
    using Clock = std::chrono::steady_clock;

    // Connects to $DISPLAY; false when there is no X server or it lacks DAMAGE.
    bool start() {
        m_connection = xcb_connect(nullptr, nullptr);
        if (!m_connection || xcb_connection_has_error(m_connection)) return false;
        const xcb_query_extension_reply_t* damage = xcb_get_extension_data(m_connection, &xcb_damage_id);
        if (!damage || !damage->present) return false;
        m_damageEvent = damage->first_event + XCB_DAMAGE_NOTIFY;
        std::free(xcb_damage_query_version_reply(
            m_connection, xcb_damage_query_version(m_connection, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION),
            nullptr));
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        xcb_damage_create(m_connection, xcb_generate_id(m_connection), root, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_connection);
        m_thread = std::thread([this] { watch(); });
        return true;
    }

    ~ScreenChanges() {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
        if (m_connection) xcb_disconnect(m_connection);
    }

    // Forgets the changes seen so far.
    void clear() {
        const std::lock_guard lock(m_mutex);
        m_changes.clear();
        m_mapped = false;
    }
    // The last change seen, if any.
    std::optional<Clock::time_point> last() const {
        const std::lock_guard lock(m_mutex);
        if (m_changes.empty()) return std::nullopt;
        return m_changes.back();
    }
    // Every change seen, in order.
    std::vector<Clock::time_point> all() const {
        const std::lock_guard lock(m_mutex);
        return m_changes;
    }
    // Whether the screen has not changed for `quiet` (and changed at least once).
    bool quietFor(Clock::duration quiet) const {
        const auto at = last();
        return at && Clock::now() - *at >= quiet;
    }

private:
    void watch() {
        pollfd descriptor{xcb_get_file_descriptor(m_connection), POLLIN, 0};
        while (!m_stop) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
                const int type = event->response_type & 0x7f;
                if (type == m_damageEvent) {
                    const auto now = Clock::now();
                    const std::lock_guard lock(m_mutex);
                    if (m_mapped) m_changes.push_back(now);
                } else if (type == XCB_MAP_NOTIFY) {
                    const std::lock_guard lock(m_mutex);
                    m_mapped = true;
                }
                std::free(event);
            }
            if (xcb_connection_has_error(m_connection)) return;
            poll(&descriptor, 1, 20);
        }
    }

    xcb_connection_t* m_connection = nullptr;
    int m_damageEvent = 0;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::vector<Clock::time_point> m_changes;
    bool m_mapped = false;
};

}  // namespace bench
