// The command engine's core: prompts and the life of a command, the routing of input events to the
// running command, the command line, and the dispatcher that finds a command's step function.
//
//     cmd::EditorState st = cmd::newEditorState(core::newDrawing(true));
//     cmd::StateAccess state = cmd::StateAccess::of(st);
//     cmd::submitCommandLine(state, "L"_s, true);   // log: "Command: L", "LINE"; prompt "Specify first
//     point" cmd::feedEvent(state, cmd::evPoint, {.x = 0, .y = 0}); cmd::endCommand(state); // back at
//     "Command:"
#pragma once

#include "cmd/editor_types.hpp"

#include <initializer_list>
#include <optional>

namespace zed::cmd {

// ---- Editor state and prompts -------------------------------------------------------------------

// A new document's editor state: the drawing, its spatial index, the idle prompt and the defaults.
EditorState newEditorState(core::Drawing drawing);
StepState newStepState();

// Splits an option list at "/" (empty pieces skipped, pieces kept as written).
rt::List<Keyword> splitKeywords(const rt::Str& options);
// Capitals, and digits after the first capital, when the word mixes cases; else the word upper-cased
// without blanks ("BEgin" BE, "2Points" P, "ALL" ALL, "yes" YES).
rt::Str keywordAbbreviation(const rt::Str& word);
// "Specify next point [Close/Undo] <1>:"
rt::Str formatPromptLine(const rt::Str& text, const rt::List<Keyword>& keywords, const rt::Str& defaultValue);
// The input class of an input kind: 1 points, 2 objects, 3 one object, 5 text, 4 anything else.
int32_t inputClassOf(const rt::Str& inputKind);
// Asks for the running command's next input; writes nothing to the log.
void prompt(StateAccess state, const rt::Str& tag, const rt::Str& inputKind, const rt::Str& text,
            const rt::Str& options, const rt::Str& defaultValue);

void startCommand(StateAccess state, const rt::Str& name);
// Ends the running command and resumes a suspended one ("Resuming LINE command.").
void endCommand(StateAccess state);
// Starts a command as the command line or a menu does: drops the pick-first selection for the
// drawing commands, keeps how it was started, remembers it as the last command and feeds the start.
void runCommand(StateAccess state, const rt::Str& name, const rt::Str& typedName, bool typed);
// Escape: the cancel event, then the end of the command ("*Cancel*" when echo is set) with every
// suspended command dropped.
void cancelCommand(StateAccess state, bool echo);

// Whether the text is exactly one of the words.
bool isOneOf(const rt::Str& text, std::initializer_list<const char*> words);

// Appends one line to the command-line output.
void logLine(StateAccess state, rt::Str line);

// ---- Input routing and the command line ---------------------------------------------------------

// Hands one event to the pseudo-commands, SETVAR or the dispatcher.
void feedEvent(StateAccess state, int32_t kind, const InputEvent& payload);
// Runs one command line: a command name or alias, or a system variable.
void submitCommandLine(StateAccess state, const rt::Str& text, bool typed);
// The canonical command of a name or alias (prefixes "_", "." and "'" dropped); none when unknown.
std::optional<rt::Str> lookupCommand(const rt::Str& text);
// Enter at the idle prompt.
void repeatLastCommand(StateAccess state);

// ---- Dispatcher ---------------------------------------------------------------------------------

void dispatchCommand(StateAccess state, int32_t kind, const InputEvent& payload);
// Leaves shell request 7 (open the panel or dialog of the command) and ends the command.
void requestPanel(StateAccess state, int32_t kind, const InputEvent& payload, const rt::Str& name);
void fileCommandStep(StateAccess state, int32_t kind, const InputEvent& payload);
void uStep(StateAccess state, int32_t kind, const InputEvent& payload);
void selectStep(StateAccess state, int32_t kind, const InputEvent& payload);

// ---- The spatial index ---------------------------------------------------------------------------

// Brings the spatial index up to date: the entities queued in dirtyHandles2 are indexed again, or
// the whole index is rebuilt when the tables or the current space changed.
void indexQuery(StateAccess state);

} // namespace zed::cmd
