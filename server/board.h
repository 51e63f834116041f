// The board's HTTP side: the API, the page, the headers every answer carries, one log line per request.
#pragma once
#include <memory>
#include <string>

#include "server/database.h"
#include "server/options.h"
#include "server/page_files.h"
#include "server/verifier.h"

namespace httplib {
class Server;
}

// The API's answers to a name: "" when it may stand on the board, else the
// sentence that refuses it.
std::string name_refusal(const std::string& name);

// Sets up every route of the board on server.
void serve_board(httplib::Server& server, Database& db, Verifier& verifier, const PageFiles& page,
                 const ServerOptions& options);
