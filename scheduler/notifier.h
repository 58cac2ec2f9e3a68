#pragma once
// Desktop notifications for what must never pass silently: a failed run, a missed run, a line that
// cannot run, a query that has not succeeded for longer than its schedule allows.
#include <string>
#include <vector>

namespace vpk {

class Notifier {
  public:
    virtual ~Notifier() = default;
    // False when nothing could be shown (no desktop session); the caller has logged it anyway.
    virtual bool Notify(const std::string& summary, const std::string& body) = 0;
};

// Freedesktop notifications over the session bus (through notify-send, started without a shell), when
// a session bus is present.
class DesktopNotifier : public Notifier {
  public:
    bool Notify(const std::string& summary, const std::string& body) override;
    static bool SessionPresent();
};

// Keeps every notification, for tests.
class RecordingNotifier : public Notifier {
  public:
    struct Entry {
        std::string summary, body;
    };
    bool Notify(const std::string& summary, const std::string& body) override {
        entries.push_back({summary, body});
        return true;
    }
    std::vector<Entry> entries;
};

}  // namespace vpk
