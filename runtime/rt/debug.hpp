// The debugger link: a TCP connection to a debugger on this machine, the stop of a thread for it, and
// the descriptions of values that the debugger inspects.
//
// When ROVIR_DEBUG holds a port number, rt_main connects to 127.0.0.1 at that port before the
// application's main runs, announces the process with a "started" event and waits for the debugger's
// "run". Each direction carries one compact JSON value per line. A reader thread takes the debugger's
// commands; when the debugger closes the connection the process ends with exit code 0.
//
// Code that wants to be stoppable registers a DebugFrame per function activation:
//
//     static const rt::DebugFunction fn = {"layout", "./src/shell/main.cpp"};
//     rt::DebugVariable vars[] = {{"count", &count, nullptr, &rt::kDebugInt, 0}};
//     rt::DebugFrame frame = {vars, 1, reinterpret_cast<int64_t>(&frame), &fn, 10, 0};
//     rt::DebugFrameScope scope(frame);
//     rt_debug_statement(&frame, 11);   // may stop at a breakpoint, on "pause" or after a step
//
// Value descriptions read the application's values through static DebugType descriptors of their
// memory layout; they never call the values' own routines and never change them.
#pragma once

#include "rt/abi.hpp"
#include "rt/json.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

// Kinds of DebugType::kind; any higher kind shows as "?".
enum DebugTypeKind : int64_t {
    kDebugKindInteger = 0,
    kDebugKindFloat = 1,
    kDebugKindBool = 2,
    kDebugKindString = 3,
    kDebugKindBytes = 4,
    kDebugKindList = 5,
    kDebugKindMap = 6,
    kDebugKindSet = 7,
    kDebugKindOptional = 8,
    kDebugKindRecord = 9,
    kDebugKindEnum = 10,
    kDebugKindFunction = 11,
    kDebugKindView = 12,
    kDebugKindOpaque = 13,
    kDebugKindRange = 14,
};

struct DebugType;

// A record field (offset from the value's address) or an enum variant (offset unused, type the
// payload's record type or null).
struct DebugMember {
    const char* name;
    int64_t offset;
    const DebugType* type;
};

// Static description of a value's memory layout. Optional: memberCount holds the payload offset and
// inner the payload type. List and set: inner is the element type. Map: inner key, value value type.
struct DebugType {
    int64_t kind;
    const char* name;
    int64_t size;
    int64_t memberCount;
    const DebugMember* members;
    const DebugType* inner;
    const DebugType* value;
};

struct DebugFunction {
    const char* name;
    const char* file;
};

// An accessor pair for location kinds 2 and 3: function(argument) gives an address.
struct DebugAccessor {
    void* (*function)(void* argument);
    void* argument;
};

// Location kinds: 0 the value's address; 1 the address of a ListObject* variable whose element at
// *indexSlot is the value; 2 a DebugAccessor yielding such a list variable; 3 a DebugAccessor
// yielding the value's address.
struct DebugVariable {
    const char* name;
    void* location;
    const int64_t* indexSlot;
    const DebugType* type;
    int32_t locationKind;
};

struct DebugFrame {
    const DebugVariable* variables;
    int64_t variableCount;
    int64_t stepMarker;
    const DebugFunction* function;
    int32_t line;
    uint8_t hidden;
};

enum StepMode : int64_t { kStepRun = 0, kStepStep = 1, kStepNext = 2, kStepOut = 3 };

// Descriptors of the built-in scalar and text types.
extern const DebugType kDebugInt;
extern const DebugType kDebugFloat;
extern const DebugType kDebugBool;
extern const DebugType kDebugString;
extern const DebugType kDebugBytes;

// One described value that has children: what a "ref" number stands for during one stop.
struct DebugRef {
    const void* address;
    const DebugType* type;
};
using DebugRefTable = std::vector<DebugRef>;

struct DebugChild {
    std::string name;
    const void* address;
    const DebugType* type;
};

// {"name","type","value","ref","count"}; a value with children is appended to the table.
JsonValue debugDescribe(std::string_view name, const void* address, const DebugType* type,
                        DebugRefTable& refs);
// Appends the value's display text (cut with "…" past about 200 bytes or 7 levels).
void debugValueText(std::string& buffer, const void* address, const DebugType* type, int depth);
// At most `count` children from `start` (count < 0: no limit).
std::vector<DebugChild> debugChildren(const void* address, const DebugType* type, int64_t start,
                                      int64_t count);

// The port of a ROVIR_DEBUG value: decimal digits after at most one "+", 0..65535; nothing otherwise.
std::optional<int> debugPortFromText(std::string_view text);

// Pushes the frame on this thread's frame stack for the scope's lifetime.
class DebugFrameScope;

} // namespace rt

extern "C" {

// Reads ROVIR_DEBUG and, when it holds a port, connects the link and waits for "run".
void rt_debug_start_from_env(void);
// The connection sequence; returns whether the link is up (after the debugger's "run").
bool rt_debug_connect(int64_t port);
// Writes one message (a JSON value, borrowed) as one line; dropped when no debugger is attached.
void rt_debug_send(const rt::JsonNode* message);
void rt_debug_update_stop_check(void);
// Stops the calling thread until the debugger resumes it. `message` may be null (no message).
void rt_debug_stop(const char* reason, const char* message, uint64_t messageLength);
// The address of the variable's value, or null.
void* rt_debug_resolve(const rt::DebugVariable* variable);
void rt_debug_report_error(const char* message, uint64_t length);

// Frame registration: the records stay owned by the caller and must outlive their time on the stack.
void rt_debug_push_frame(const rt::DebugFrame* frame);
void rt_debug_pop_frame(void);
// Sets the frame's line and stops when a breakpoint, a pause or the step state asks for it.
void rt_debug_statement(rt::DebugFrame* frame, int32_t line);
bool rt_debug_attached(void);

} // extern "C"

namespace rt {

class DebugFrameScope {
public:
    explicit DebugFrameScope(const DebugFrame& frame) { rt_debug_push_frame(&frame); }
    ~DebugFrameScope() { rt_debug_pop_frame(); }
    DebugFrameScope(const DebugFrameScope&) = delete;
    DebugFrameScope& operator=(const DebugFrameScope&) = delete;
};

} // namespace rt
