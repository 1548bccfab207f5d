// zav_ts: a build tool over a Qt Linguist .ts file, so that code without Qt
// (zavtool, the core texts before Qt starts) shares the editor's translations.
//   zav_ts table FILE.ts OUT.cpp   writes the sorted TrEntry table
//   zav_ts check FILE.ts           lists every unfinished translation and every
//                                  one whose placeholders differ from the
//                                  source; exits 1 when there is any
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Message {
    std::string context, source, translation;
    bool unfinished = false;
    // A plural text (tr with %n): one translation per form, for Qt alone.
    bool numerus = false;
    std::vector<std::string> forms;
};

// XML entities, and lupdate's <byte value="xd"/> for control characters.
std::string Unescape(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s.compare(i, 13, "<byte value=\"") == 0) {
            const std::size_t end = s.find("\"/>", i);
            const std::string value = s.substr(i + 13, end - i - 13);
            out += static_cast<char>(value[0] == 'x' ? std::stoul(value.substr(1), nullptr, 16)
                                                     : std::stoul(value));
            i = end + 2;
            continue;
        }
        if (s[i] != '&') {
            out += s[i];
            continue;
        }
        const std::size_t semi = s.find(';', i);
        const std::string name = s.substr(i + 1, semi - i - 1);
        i = semi;
        if (name == "amp")
            out += '&';
        else if (name == "lt")
            out += '<';
        else if (name == "gt")
            out += '>';
        else if (name == "quot")
            out += '"';
        else if (name == "apos")
            out += '\'';
        else if (name.starts_with("#")) {
            const unsigned long c = name[1] == 'x' ? std::stoul(name.substr(2), nullptr, 16)
                                                   : std::stoul(name.substr(1));
            // Only control characters come as references; they are ASCII.
            out += static_cast<char>(c);
        }
    }
    return out;
}

// The text between <tag ...> and </tag> starting at `from`, or none.
bool Element(const std::string& xml, const std::string& tag, std::size_t from, std::size_t to,
             std::string& attributes, std::string& text) {
    const std::size_t open = xml.find("<" + tag, from);
    if (open == std::string::npos || open >= to)
        return false;
    const std::size_t close = xml.find('>', open);
    attributes = xml.substr(open + tag.size() + 1, close - open - tag.size() - 1);
    if (xml[close - 1] == '/') { // <translation type="unfinished"/>
        text.clear();
        return true;
    }
    const std::size_t end = xml.find("</" + tag + ">", close);
    text = Unescape(xml.substr(close + 1, end - close - 1));
    return true;
}

std::vector<Message> Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string xml = buffer.str();
    std::vector<Message> messages;
    for (std::size_t c = xml.find("<context>"); c != std::string::npos;
         c = xml.find("<context>", c + 1)) {
        const std::size_t cend = xml.find("</context>", c);
        std::string attributes, context;
        Element(xml, "name", c, cend, attributes, context);
        for (std::size_t m = xml.find("<message", c); m != std::string::npos && m < cend;
             m = xml.find("<message", m + 1)) {
            const std::size_t mend = xml.find("</message>", m);
            Message msg;
            msg.context = context;
            msg.numerus =
                xml.substr(m, xml.find('>', m) - m).find("numerus=\"yes\"") != std::string::npos;
            Element(xml, "source", m, mend, attributes, msg.source);
            if (!Element(xml, "translation", m, mend, attributes, msg.translation))
                msg.unfinished = true;
            if (msg.numerus) {
                const std::size_t t = xml.find("<translation", m);
                const std::size_t tend = xml.find("</translation>", t);
                std::string formAttributes, form;
                for (std::size_t f = xml.find("<numerusform", t);
                     f != std::string::npos && f < tend; f = xml.find("<numerusform", f + 1)) {
                    Element(xml, "numerusform", f, tend, formAttributes, form);
                    msg.forms.push_back(form);
                }
                msg.translation.clear();
                for (const std::string& f : msg.forms)
                    if (f.empty())
                        msg.unfinished = true;
                    else if (msg.translation.empty())
                        msg.translation = f;
            }
            if (attributes.find("vanished") != std::string::npos ||
                attributes.find("obsolete") != std::string::npos)
                continue;
            if (attributes.find("unfinished") != std::string::npos || msg.translation.empty())
                msg.unfinished = true;
            messages.push_back(std::move(msg));
        }
    }
    return messages;
}

// printf conversions in order, then Qt's %1..%99 sorted: both must agree or
// a translated format string reads the wrong arguments.
std::string Placeholders(const std::string& s) {
    static const std::regex printf_re(
        R"(%(%|[-+ #0]*(\d+|\*)?(\.(\d+|\*))?(hh|h|ll|l|z|j|t|L)?[diouxXeEfgGcsp]))");
    static const std::regex qt_re(R"(%L?(\d{1,2}))");
    std::string conversions;
    std::vector<std::string> args;
    for (auto it = std::sregex_iterator(s.begin(), s.end(), qt_re); it != std::sregex_iterator();
         ++it)
        args.push_back(it->str());
    const std::string rest = std::regex_replace(s, qt_re, "");
    for (auto it = std::sregex_iterator(rest.begin(), rest.end(), printf_re);
         it != std::sregex_iterator(); ++it)
        if (it->str() != "%%")
            conversions += it->str() + " ";
    std::sort(args.begin(), args.end());
    for (const std::string& a : args)
        conversions += a + " ";
    return conversions;
}

// The shortcut text after a tab stays as it is (the keys do not change).
std::string Shortcut(const std::string& s) {
    const std::size_t tab = s.find('\t');
    return tab == std::string::npos ? std::string() : s.substr(tab);
}

std::string CppLiteral(const std::string& s) {
    std::string out = "\"";
    for (const unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\%03o", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

int Check(const std::vector<Message>& messages) {
    int unfinished = 0, wrong = 0;
    for (const Message& m : messages) {
        if (m.unfinished) {
            ++unfinished;
            std::cout << "unfinished: [" << m.context << "] " << m.source << "\n";
        } else if (const auto differs = std::find_if(m.forms.begin(), m.forms.end(),
                                                     [&](const std::string& f) {
                                                         return Placeholders(m.source) !=
                                                                Placeholders(f);
                                                     });
                   differs != m.forms.end() ||
                   Placeholders(m.source) != Placeholders(m.translation)) {
            ++wrong;
            std::cout << "placeholders differ: [" << m.context << "] " << m.source << " => "
                      << (differs != m.forms.end() ? *differs : m.translation) << "\n";
        } else if (Shortcut(m.source) != Shortcut(m.translation)) {
            ++wrong;
            std::cout << "shortcut differs: [" << m.context << "] " << m.source << " => "
                      << m.translation << "\n";
        }
    }
    std::cout << messages.size() << " texts, " << unfinished << " unfinished, " << wrong
              << " with wrong placeholders or shortcuts\n";
    // No texts at all means lupdate found none: a broken check, not a pass.
    return unfinished + wrong == 0 && !messages.empty() ? 0 : 1;
}

int Table(std::vector<Message> messages, const std::string& out) {
    // Plurals are Qt's alone: Tr has no count to choose a form by.
    std::erase_if(messages, [](const Message& m) { return m.unfinished || m.numerus; });
    std::sort(messages.begin(), messages.end(), [](const Message& a, const Message& b) {
        return a.context != b.context ? a.context < b.context : a.source < b.source;
    });
    std::ostringstream cpp;
    cpp << "// Made by zav_ts from zav_en.ts: do not edit.\n"
           "#include \"TrTableEn.h\"\n\nnamespace {\nconst TrEntry kEntries[] = {\n";
    for (const Message& m : messages)
        cpp << "    {" << CppLiteral(m.context) << ", " << CppLiteral(m.source) << ", "
            << CppLiteral(m.translation) << "},\n";
    if (messages.empty())
        cpp << "    {\"\", \"\", \"\"},\n";
    cpp << "};\n} // namespace\n\nstd::span<const TrEntry> GetEnglishTrTable() {\n"
        << "    return std::span<const TrEntry>(kEntries, " << messages.size() << ");\n}\n";
    // Written only when it changed, so an unchanged table compiles nothing.
    std::ifstream old(out, std::ios::binary);
    std::stringstream oldText;
    oldText << old.rdbuf();
    if (oldText.str() != cpp.str())
        std::ofstream(out, std::ios::binary) << cpp.str();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    try {
        const std::string mode = argc > 2 ? argv[1] : "";
        if (mode == "check" && argc == 3)
            return Check(Read(argv[2]));
        if (mode == "table" && argc == 4)
            return Table(Read(argv[2]), argv[3]);
    } catch (const std::exception& e) {
        std::cerr << "zav_ts: " << e.what() << "\n";
        return 1;
    }
    std::cerr << "usage: zav_ts table FILE.ts OUT.cpp | zav_ts check FILE.ts\n";
    return 2;
}
