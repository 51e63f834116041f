// The page's kept records: in the browser's local storage, each level file's under its own key.
#pragma once

#include "platform/records_control.h"

// Keeps records under zaldor.records.SHA256; a browser that keeps no site
// data for the page keeps none, and the game plays on from zeros.
extern const RecordsStore RECORDS_STORAGE;
