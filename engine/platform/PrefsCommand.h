// `triform prefs ...`: inspect and edit a player's saved values from the command line, for
// support and testing. It takes the store's lock like the game does, so it refuses to run while
// a game has the same store open instead of writing under it. A store that cannot be opened
// for writing (full disk, read-only folder) is still listed and read, never moved aside.
//   prefs list                                   every key, its type and value
//   prefs get KEY                                the value of KEY
//   prefs set KEY VALUE --type int|float|text    writes KEY
//   common option: --data-dir DIR (default: the user's data folder; not empty, not a flag, not
//   the file-system root)
// Exit codes: 0 done, 1 failure (store in use or unusable, key not set), 2 bad usage.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace tf {

// `args` are the words after the executable's name; a leading "prefs" is skipped.
int RunPrefsCommand(const std::vector<std::string>& args);
int RunPrefsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

std::string PrefsCommandUsage();

}  // namespace tf
