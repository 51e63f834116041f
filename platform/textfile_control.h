// Where the game's data files are looked for, set by the run harness. Private to the platform: the game never includes it.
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
