// Where the game's data files are looked for, set by the run harness, and where an installation keeps them. Private to the platform: the game never includes it.
#pragma once
#include <string>
#include <vector>

// The folders a plain file name is looked for in, in order ("" is the
// current folder). A name is taken from the first folder that holds it.
void set_data_folders(std::vector<std::string> folders);
const std::vector<std::string>& data_folders();

// The file a plain name was last opened from (as found in the data
// folders); "" when it was not opened since the folders were set.
std::string opened_path_of(const char* name);

// The folder the running program's binary is in; "" when it cannot be told.
std::string program_folder();

// The data an installation keeps beside the program: bin/zaldor finds
// share/zaldor/, so an installation works wherever it was put, and so does
// the build tree. "" when the program's folder cannot be told.
std::string installed_data_folder();
