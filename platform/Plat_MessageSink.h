#pragma once
// Where the message boxes go. Each front end provides one: the window shows a modal box, the
// command line prints, tests record. show() returns once the user has closed the box.
#include <cstdint>
#include <string>

// Windows message-box flag values, kept because callers and recorded tests speak in them.
enum Plat_BoxFlags : int { Plat_BoxStop = 16, Plat_BoxExclamation = 48, Plat_BoxInformation = 64 };

struct Plat_BoxMessage {
    std::string text;   // exactly as shown, CR LF between lines
    int flags = 0;
    std::string title;
    // Where a rejected input stands, for front ends that can say more than the box (0 = unknown).
    std::string file;
    std::uint64_t line = 0;
    // A further line the box shows under its text (how many lines of a log were passed over);
    // empty for none. The command line writes it on stderr.
    std::string note;
};

class Plat_MessageSink {
public:
    virtual ~Plat_MessageSink() = default;
    virtual void show(const Plat_BoxMessage& message) = 0;
};
