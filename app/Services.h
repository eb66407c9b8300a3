// Start-up and shut-down of the platform services the game runs on: data folder, settings,
// preference store, localisation; and the check of the files the command line names.
#pragma once

#include <string>

#include "app/CommandLine.h"

namespace tf::app {

// --content, else the source tree's content folder.
std::string ContentDir(const Options& o);
// The files and folders the command line names, before anything runs: the content folder (with
// its build list), the --scene file in it, the --settings file (it must exist and be JSON
// holding an object) and the --input timeline. False with a message naming the flag: a bad
// command line.
bool CheckCommandLineFiles(const Options& o, std::string* error);
// Data folder and settings, needed before a world exists. False (with a message) when the data
// folder cannot be used.
bool StartProcessServices(const Options& o, std::string* error);
// The localisation tables of the content folder and the language the settings choose.
void StartLocalization(const Options& o);
// Syncs and closes the preference store.
void StopProcessServices();

}  // namespace tf::app
