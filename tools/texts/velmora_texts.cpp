// velmora-texts LIST.txt OUT.h
// Turns a UTF-8 list of `kName = text` lines into a header of CP932 byte literals in the
// namespace named after the list file. Blank lines and lines starting with '#' are skipped;
// "\n" in a text stands for a line break. The texts are the system's own, so the program holds
// exactly the bytes it compares with game data and shows.

#include <iconv.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

bool ToCp932(const std::string& utf8, std::string* out) {
    iconv_t cd = iconv_open("CP932", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    std::string result(utf8.size() * 2 + 8, '\0');
    char* src = const_cast<char*>(utf8.data());
    size_t srcLeft = utf8.size();
    char* dst = result.data();
    size_t dstLeft = result.size();
    size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1)) return false;
    result.resize(result.size() - dstLeft);
    *out = result;
    return true;
}

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

std::string Unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}

std::string Literal(const std::string& bytes) {
    std::string out = "\"";
    char hex[8];
    for (unsigned char c : bytes) {
        std::snprintf(hex, sizeof hex, "\\x%02X", c);
        out += hex;
    }
    // Close and reopen the literal so that a following hex digit is never read as part of it.
    return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: velmora-texts LIST.txt OUT.h\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << "velmora-texts: cannot open " << argv[1] << "\n";
        return 1;
    }
    std::string path = argv[1];
    size_t slash = path.find_last_of('/');
    std::string base = path.substr(slash == std::string::npos ? 0 : slash + 1);
    base = base.substr(0, base.find('.'));

    std::ostringstream body;
    body << "#pragma once\n// Generated from " << base << ".txt by velmora-texts: CP932 bytes.\n\n"
         << "namespace " << base << " {\n\n";
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        std::string t = Trim(line);
        if (t.empty() || t[0] == '#') continue;
        size_t eq = t.find('=');
        if (eq == std::string::npos) {
            std::cerr << argv[1] << ":" << lineNo << ": expected `kName = text`\n";
            return 1;
        }
        std::string name = Trim(t.substr(0, eq));
        std::string text = Unescape(Trim(t.substr(eq + 1)));
        std::string bytes;
        if (!ToCp932(text, &bytes)) {
            std::cerr << argv[1] << ":" << lineNo << ": text has no CP932 form\n";
            return 1;
        }
        std::string shown = Trim(t.substr(eq + 1));
        // A comment ending in a backslash would swallow the next line.
        if (shown.find('\\') == std::string::npos) body << "// " << shown << "\n";
        body << "inline constexpr char " << name << "[] = " << Literal(bytes) << ";\n";
    }
    body << "\n}  // namespace " << base << "\n";

    std::ofstream out(argv[2], std::ios::binary);
    out << body.str();
    return out ? 0 : 1;
}
