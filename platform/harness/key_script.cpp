// Key scripts: the parser with its line-numbered errors, and the key names both ways.
#include "platform/harness/key_script.h"

#include <cstring>

namespace {

struct Nombre {
    const char* nombre;
    uint8_t extendida;   // 1: the byte is a scan code that follows a 0
    uint8_t valor;
};

constexpr Nombre nombres[] = {
    {"space", 0, 32}, {"enter", 0, 13}, {"esc", 0, 27}, {"tab", 0, 9}, {"backspace", 0, 8},
    {"up", 1, 72}, {"down", 1, 80}, {"left", 1, 75}, {"right", 1, 77},
    {"home", 1, 71}, {"end", 1, 79}, {"pgup", 1, 73}, {"pgdn", 1, 81},
    {"ins", 1, 82}, {"del", 1, 83},
    {"f1", 1, 59}, {"f2", 1, 60}, {"f3", 1, 61}, {"f4", 1, 62}, {"f5", 1, 63},
    {"f6", 1, 64}, {"f7", 1, 65}, {"f8", 1, 66}, {"f9", 1, 67}, {"f10", 1, 68},
    {"f11", 1, 133}, {"f12", 1, 134},
};

// Stamps beyond this are refused, so sums of stamps never overflow.
constexpr int64_t SELLOMAXIMO = 1000000000000000;

bool esblanco(char c)
{
    return c == ' ' || c == '\t';
}

int valorhex(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Decimal digits only; false when empty, not digits, or above maximo.
bool leenumero(const char* s, size_t largo, int64_t maximo, int64_t& valor)
{
    if (largo == 0) {
        return false;
    }
    valor = 0;
    for (size_t i = 0; i < largo; i++) {
        if (s[i] < '0' || s[i] > '9') {
            return false;
        }
        valor = valor * 10 + (s[i] - '0');
        if (valor > maximo) {
            return false;
        }
    }
    return true;
}

// A token fit for an error message: printable, and short.
std::string muestra(const char* s, size_t largo)
{
    std::string r;
    for (size_t i = 0; i < largo && i < 24; i++) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        r += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
    }
    if (largo > 24) {
        r += "...";
    }
    return r;
}

struct Token {
    const char* p;
    size_t largo;
};

// Splits at blanks and tabs; the line is already stripped.
void partetokens(const std::string& linea, std::vector<Token>& tokens)
{
    tokens.clear();
    size_t i = 0;
    while (i < linea.size()) {
        while (i < linea.size() && esblanco(linea[i])) {
            i++;
        }
        size_t inicio = i;
        while (i < linea.size() && !esblanco(linea[i])) {
            i++;
        }
        if (i > inicio) {
            tokens.push_back({linea.data() + inicio, i - inicio});
        }
    }
}

// Reads one line without its newline. 0: end of file, 1: a line, -1: too long.
int leelinea(FILE* f, std::string& linea)
{
    linea.clear();
    int c = getc_unlocked(f);
    if (c == EOF) {
        return 0;
    }
    while (c != EOF && c != '\n') {
        // Room for a final carriage return beyond the longest line.
        if (linea.size() > MAX_SCRIPT_LINE) {
            return -1;
        }
        linea += static_cast<char>(c);
        c = getc_unlocked(f);
    }
    if (linea.size() > MAX_SCRIPT_LINE && linea.back() != '\r') {
        return -1;
    }
    return 1;
}

void quitablancos(std::string& linea)
{
    if (!linea.empty() && linea.back() == '\r') {
        linea.pop_back();
    }
    size_t fin = linea.size();
    while (fin > 0 && esblanco(linea[fin - 1])) {
        fin--;
    }
    size_t inicio = 0;
    while (inicio < fin && esblanco(linea[inicio])) {
        inicio++;
    }
    linea.resize(fin);
    linea.erase(0, inicio);
}

}

int key_bytes_from_token(const char* token, size_t largo, uint8_t salida[2])
{
    if (largo == 1) {
        unsigned char c = static_cast<unsigned char>(token[0]);
        if (c >= 0x21 && c <= 0x7E && c != '#') {
            salida[0] = c;
            return 1;
        }
        return 0;
    }
    if (largo == 4 && token[0] == '0' && token[1] == 'x') {
        int alto = valorhex(token[2]);
        int bajo = valorhex(token[3]);
        if (alto < 0 || bajo < 0) {
            return 0;
        }
        salida[0] = static_cast<uint8_t>(alto * 16 + bajo);
        return 1;
    }
    for (const Nombre& n : nombres) {
        if (std::strlen(n.nombre) == largo && std::memcmp(n.nombre, token, largo) == 0) {
            if (n.extendida) {
                salida[0] = 0;
                salida[1] = n.valor;
                return 2;
            }
            salida[0] = n.valor;
            return 1;
        }
    }
    return 0;
}

std::string script_name_of_byte(uint8_t b)
{
    for (const Nombre& n : nombres) {
        if (!n.extendida && n.valor == b) {
            return n.nombre;
        }
    }
    if (b >= 0x21 && b <= 0x7E && b != '#') {
        return std::string(1, static_cast<char>(b));
    }
    static const char hex[] = "0123456789abcdef";
    return std::string("0x") + hex[b >> 4] + hex[b & 15];
}

const char* script_name_of_extended(uint8_t scan)
{
    for (const Nombre& n : nombres) {
        if (n.extendida && n.valor == scan) {
            return n.nombre;
        }
    }
    return nullptr;
}

bool read_key_script(FILE* f, KeyScript& g, std::string& error)
{
    g = KeyScript{};
    std::string linea;
    std::vector<Token> tokens;
    bool haylineasdeteclas = false;
    int64_t anterior = 0;
    for (long numero = 1;; numero++) {
        int r = leelinea(f, linea);
        if (r == 0) {
            break;
        }
        auto falla = [&](const std::string& motivo) {
            error = "line " + std::to_string(numero) + ": " + motivo;
            return false;
        };
        if (r < 0) {
            return falla("line too long (more than " + std::to_string(MAX_SCRIPT_LINE) + " characters)");
        }
        quitablancos(linea);
        if (linea.empty() || linea[0] == '#') {
            continue;
        }
        partetokens(linea, tokens);
        if (tokens[0].largo == 4 && std::memcmp(tokens[0].p, "seed", 4) == 0) {
            if (haylineasdeteclas) {
                return falla("seed after the first key line");
            }
            if (g.seed >= 0) {
                return falla("second seed line");
            }
            int64_t s = 0;
            if (tokens.size() != 2 || !leenumero(tokens[1].p, tokens[1].largo, 65535, s)) {
                return falla("the seed must be one number from 0 to 65535");
            }
            g.seed = static_cast<int32_t>(s);
            continue;
        }
        const Token& tiempo = tokens[0];
        bool relativo = tiempo.p[0] == '+';
        int64_t valor = 0;
        if (!leenumero(tiempo.p + (relativo ? 1 : 0), tiempo.largo - (relativo ? 1 : 0), SELLOMAXIMO, valor)) {
            return falla("bad time \"" + muestra(tiempo.p, tiempo.largo) + "\"");
        }
        int64_t sello = relativo ? anterior + valor : valor;
        if (sello > SELLOMAXIMO) {
            return falla("time beyond " + std::to_string(SELLOMAXIMO));
        }
        if (sello < anterior) {
            return falla("time " + std::to_string(sello) + " is before the previous line's " +
                         std::to_string(anterior));
        }
        if (tokens.size() < 2) {
            return falla("a time with no keys");
        }
        for (size_t i = 1; i < tokens.size(); i++) {
            uint8_t salida[2];
            int n = key_bytes_from_token(tokens[i].p, tokens[i].largo, salida);
            if (n == 0) {
                return falla("unknown key \"" + muestra(tokens[i].p, tokens[i].largo) + "\"");
            }
            g.bytes.insert(g.bytes.end(), salida, salida + n);
        }
        if (g.bytes.size() > UINT32_MAX) {
            return falla("the script holds too many keys");
        }
        g.stamps.push_back(sello);
        g.line_ends.push_back(static_cast<uint32_t>(g.bytes.size()));
        anterior = sello;
        haylineasdeteclas = true;
    }
    if (ferror(f)) {
        error = "read error";
        return false;
    }
    return true;
}
