// zav_ts: a build tool over a Qt Linguist .ts file, so that code without Qt
// (zavtool, the core texts before Qt starts) shares the editor's translations.
//   zav_ts table FILE.ts OUT.cpp   writes the sorted TrEntry table
//   zav_ts check FILE.ts           lists every unfinished translation and every
//                                  one whose placeholders differ from the
//                                  source; exits 1 when there is any
#include <QFile>
#include <QXmlStreamReader>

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

// The text of the element the reader stands at, up to its end; lupdate
// writes control characters as <byte value="xd"/>.
std::string ReadText(QXmlStreamReader& xml) {
    std::string out;
    for (int depth = 1; depth > 0 && !xml.atEnd();) {
        xml.readNext();
        if (xml.isCharacters()) {
            out += xml.text().toString().toStdString();
        } else if (xml.isStartElement()) {
            ++depth;
            if (xml.name() == u"byte") {
                const QString value = xml.attributes().value(QLatin1String("value")).toString();
                out += static_cast<char>(value.startsWith(u'x') ? value.mid(1).toUInt(nullptr, 16)
                                                                : value.toUInt());
            }
        } else if (xml.isEndElement()) {
            --depth;
        }
    }
    return out;
}

std::vector<Message> Read(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path);
    QXmlStreamReader xml(&file);
    std::vector<Message> messages;
    std::string context;
    Message msg;
    bool inMessage = false, translated = false, gone = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == u"name" && !inMessage) {
                context = ReadText(xml);
            } else if (xml.name() == u"message") {
                msg = Message{};
                msg.context = context;
                msg.numerus = xml.attributes().value(QLatin1String("numerus")) == u"yes";
                inMessage = true;
                translated = gone = false;
            } else if (inMessage && xml.name() == u"source") {
                msg.source = ReadText(xml);
            } else if (inMessage && xml.name() == u"translation") {
                const QString type = xml.attributes().value(QLatin1String("type")).toString();
                gone = type == u"vanished" || type == u"obsolete";
                msg.unfinished = type == u"unfinished";
                translated = true;
                if (!msg.numerus) {
                    msg.translation = ReadText(xml);
                    continue;
                }
                while (xml.readNextStartElement())
                    if (xml.name() == u"numerusform")
                        msg.forms.push_back(ReadText(xml));
                    else
                        xml.skipCurrentElement();
                for (const std::string& f : msg.forms)
                    if (f.empty())
                        msg.unfinished = true;
                    else if (msg.translation.empty())
                        msg.translation = f;
            }
        } else if (xml.isEndElement() && xml.name() == u"message") {
            inMessage = false;
            if (gone)
                continue;
            if (!translated || msg.translation.empty())
                msg.unfinished = true;
            messages.push_back(std::move(msg));
        }
    }
    if (xml.hasError())
        throw std::runtime_error(path + ": " + xml.errorString().toStdString());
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
