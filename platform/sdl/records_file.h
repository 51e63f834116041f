// The window's kept records: a file in the player's data folder, each level file's records on a line.
#pragma once
#include <string>

#include "platform/records_control.h"

// Keeps records in user_records_path().
extern const RecordsStore RECORDS_FILE;

// $XDG_DATA_HOME/zaldor/records, or ~/.local/share/zaldor/records; "" when neither can be found.
std::string user_records_path();
