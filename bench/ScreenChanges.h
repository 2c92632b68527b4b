#pragma once
// The changes of an X server's screen as they happen, watched on a thread of its own: the
// DAMAGE extension on the root window says where something was drawn, and the drawn area
// is read back and compared with what the screen held there before, so that a repaint of
// the same pixels is no change. Each change is stamped with the steady clock at the
// arrival of the last drawing it covers, from the first window mapped since the last
// clear() on (what went before, such as the last window's removal, is not the program's).
// The benches time a start "by the screen" with it: from the process's start to the last
// change it made.
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <poll.h>
#include <thread>
#include <vector>

namespace bench {

class ScreenChanges {
public:
    using Clock = std::chrono::steady_clock;

    // Connects to $DISPLAY; false when there is no X server, it lacks DAMAGE or its screen
    // is not of 32 bits a pixel.
    bool start() {
        m_connection = xcb_connect(nullptr, nullptr);
        if (!m_connection || xcb_connection_has_error(m_connection)) return false;
        const xcb_query_extension_reply_t* damage = xcb_get_extension_data(m_connection, &xcb_damage_id);
        if (!damage || !damage->present) return false;
        m_damageEvent = damage->first_event + XCB_DAMAGE_NOTIFY;
        std::free(xcb_damage_query_version_reply(
            m_connection, xcb_damage_query_version(m_connection, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION),
            nullptr));
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_root = screen->root;
        m_width = screen->width_in_pixels;
        m_height = screen->height_in_pixels;
        m_shown.assign(std::size_t(m_width) * m_height, 0);
        if (!read({0, 0, m_width, m_height}, nullptr)) return false;
        xcb_damage_create(m_connection, xcb_generate_id(m_connection), m_root, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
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
        m_areas.clear();
        m_mapped = false;
    }
    // The last change seen, if any.
    std::optional<Clock::time_point> last() const {
        const std::lock_guard lock(m_mutex);
        if (m_changes.empty()) return std::nullopt;
        return m_changes.back();
    }
    // Every change seen, in order, and the area each one covers.
    std::vector<Clock::time_point> all() const {
        const std::lock_guard lock(m_mutex);
        return m_changes;
    }
    std::vector<xcb_rectangle_t> areas() const {
        const std::lock_guard lock(m_mutex);
        return m_areas;
    }
    // Whether the screen has not changed for `quiet` (and changed at least once).
    bool quietFor(Clock::duration quiet) const {
        const auto at = last();
        return at && Clock::now() - *at >= quiet;
    }

private:
    // Reads `area` of the screen into the copy; whether it could, and in `changed` whether
    // any pixel differed.
    bool read(xcb_rectangle_t area, bool* changed) {
        xcb_get_image_reply_t* image =
            xcb_get_image_reply(m_connection,
                                xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, area.x, area.y,
                                              area.width, area.height, ~0u),
                                nullptr);
        if (!image) return false;
        const auto* pixels = reinterpret_cast<const uint32_t*>(xcb_get_image_data(image));
        const bool whole = xcb_get_image_data_length(image) == int(area.width) * area.height * 4;
        if (whole)
            for (int row = 0; row < area.height; ++row) {
                uint32_t* shown = m_shown.data() + std::size_t(area.y + row) * m_width + area.x;
                const uint32_t* now = pixels + std::size_t(row) * area.width;
                if (std::memcmp(shown, now, area.width * 4) != 0) {
                    if (changed) *changed = true;
                    std::memcpy(shown, now, area.width * 4);
                }
            }
        std::free(image);
        return whole;
    }

    void watch() {
        pollfd descriptor{xcb_get_file_descriptor(m_connection), POLLIN, 0};
        while (!m_stop) {
            // The drawings that came together, as one area read once.
            std::optional<Clock::time_point> drawn;
            int left = m_width, top = m_height, right = 0, bottom = 0;
            while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
                const int type = event->response_type & 0x7f;
                if (type == m_damageEvent) {
                    drawn = Clock::now();
                    const xcb_rectangle_t area = reinterpret_cast<const xcb_damage_notify_event_t*>(event)->area;
                    left = std::min<int>(left, area.x);
                    top = std::min<int>(top, area.y);
                    right = std::max<int>(right, area.x + area.width);
                    bottom = std::max<int>(bottom, area.y + area.height);
                } else if (type == XCB_MAP_NOTIFY) {
                    const std::lock_guard lock(m_mutex);
                    m_mapped = true;
                }
                std::free(event);
            }
            right = std::min<int>(right, m_width);
            bottom = std::min<int>(bottom, m_height);
            if (drawn && left < right && top < bottom) {
                const xcb_rectangle_t area{int16_t(left), int16_t(top), uint16_t(right - left), uint16_t(bottom - top)};
                bool changed = false;
                read(area, &changed);
                const std::lock_guard lock(m_mutex);
                if (changed && m_mapped) {
                    m_changes.push_back(*drawn);
                    m_areas.push_back(area);
                }
                continue;
            }
            if (xcb_connection_has_error(m_connection)) return;
            poll(&descriptor, 1, 20);
        }
    }

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
    uint16_t m_width = 0, m_height = 0;
    int m_damageEvent = 0;
    std::vector<uint32_t> m_shown;  // the screen as last read
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::vector<Clock::time_point> m_changes;
    std::vector<xcb_rectangle_t> m_areas;
    bool m_mapped = false;
};

}  // namespace bench
