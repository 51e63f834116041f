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
// The same for any text shown as given (a title): what names it in the
// sentence, and how many characters it may hold.
std::string text_refusal(const std::string& what, const std::string& text, size_t longest);

// Sets up every route of the board on server.
void serve_board(httplib::Server& server, Database& db, Verifier& verifier, const PageFiles& page,
                 const ServerOptions& options);
