/*
 * Reads a tree of C++ headers into a map from each public function's name to the headers that
 * declare it, without a real parser. strip() and withoutExportMacros() first reduce a file to bare
 * declarations; one pass over the characters then gathers a statement until a semicolon or brace
 * ends it. A stack of scopes tells whether that statement is public and which class it belongs to,
 * and functionName() picks out the name. The stack, the statement and the parenthesis count start
 * afresh for each file.
 */
#include "HeaderEntries.h"

#include <cctype>
#include <fstream>
#include <sstream>
#include <vector>

namespace testsupport {

namespace {

// The text without comments, preprocessor lines and the insides of string and character literals.
std::string strip(const std::string& text) {
  std::string out;
  bool lineStart = true;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // lineStart stays true across leading blanks, so an indented directive is dropped as well.
    if (lineStart && c == '#') {
      while (i < text.size() && text[i] != '\n') ++i;
      out += '\n';
      continue;
    }
    if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
      while (i < text.size() && text[i] != '\n') ++i;
      out += '\n';
      lineStart = true;
      continue;
    }
    if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      i = text.find("*/", i + 2);
      if (i == std::string::npos) break;
      // Leaves i on the closing slash; the loop's own ++i then steps past it.
      ++i;
      out += ' ';
      continue;
    }
    // A quote after a digit separates digits (1'000).
    if (c == '"' || (c == '\'' && !(i > 0 && std::isdigit(static_cast<unsigned char>(text[i - 1]))))) {
      out += c;
      for (++i; i < text.size() && text[i] != c; ++i)
        if (text[i] == '\\') ++i;
      out += c;
      continue;
    }
    out += c;
    if (c == '\n')
      lineStart = true;
    else if (!std::isspace(static_cast<unsigned char>(c)))
      lineStart = false;
  }
  return out;
}

// The export macros say how a name is linked, not what it is.
std::string withoutExportMacros(std::string text) {
  for (const std::string macro : {"DIZIVADOVEVADIRO_NO_EXPORT", "DIZIVADOVEVADIRO_EXPORT"})
    for (auto at = text.find(macro); at != std::string::npos; at = text.find(macro, at))
      text.erase(at, macro.size());
  return text;
}

std::string trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\n");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\n") - first + 1);
}

bool isIdentifier(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// The function a declaration names, or empty: the name before its first parenthesis outside template
// arguments, "~Name" for a destructor, "operator..." for an operator.
std::string functionName(const std::string& statement) {
  int angle = 0;
  for (std::size_t i = 0; i < statement.size(); ++i) {
    const char c = statement[i];
    if (c == '<') ++angle;
    if (c == '>' && angle > 0) --angle;
    // Default arguments are not caught here, since the first parenthesis returns before them:
    // "void f(int a = 3)" yields "f", while "int x = f(3)" yields nothing.
    if (c == '=' && angle == 0 && statement.compare(i, 2, "==") != 0 &&
        statement.rfind("operator", i) == std::string::npos)
      return {};  // an initialiser: a variable, not a function
    if (c != '(' || angle != 0) continue;
    const auto op = statement.rfind("operator", i);
    if (op != std::string::npos && (op == 0 || !isIdentifier(statement[op - 1]))) {
      // For "bool operator==(const A& a)" this takes "operator=="; a call operator stops at its
      // first parenthesis and leaves the bare keyword.
      std::string name = trim(statement.substr(op, i - op));
      return name == "operator" ? "operator()" : name;
    }
    std::size_t end = i;
    while (end > 0 && statement[end - 1] == ' ') --end;
    std::size_t begin = end;
    while (begin > 0 && (isIdentifier(statement[begin - 1]) || statement[begin - 1] == ':')) --begin;
    std::string name = statement.substr(begin, end - begin);
    if (name.empty()) return {};
    // The backward scan stops at '~', which is no identifier character, so it is put back here.
    if (begin > 0 && statement[begin - 1] == '~') name = "~" + name;
    const auto scope = name.rfind("::");
    if (scope != std::string::npos) name = name.substr(scope + 2);  // an out-of-class definition
    return name;
  }
  return {};
}

// One open brace. Skipped marks a brace whose contents declare nothing, such as a function body,
// and hides whatever is nested in it.
struct Scope {
  enum Kind { Namespace, Class, Skipped } kind;
  std::string name;
  bool open = true;  // its members are public
};

}  // namespace

std::map<std::string, std::set<std::string>> publicHeaderEntries(const std::filesystem::path& root) {
  std::map<std::string, std::set<std::string>> entries;
  for (const auto& file : std::filesystem::recursive_directory_iterator(root)) {
    if (file.path().extension() != ".h") continue;
    std::ifstream in(file.path());
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string text = withoutExportMacros(strip(buffer.str()));
    const std::string header = std::filesystem::relative(file.path(), root).string();

    std::vector<Scope> scopes;
    std::string statement;
    int parens = 0;
    // Must run before declare() and before a scope is pushed: a leading label changes the access
    // of the enclosing class, which is still on top of the stack.
    const auto record = [&](const std::string& raw) {
      std::string s = trim(raw);
      // Access labels lead the statement they precede.
      for (bool found = true; found;) {
        found = false;
        for (const char* label : {"public:", "private:", "protected:"}) {
          if (s.rfind(label, 0) == 0) {
            // Of the three labels, "public:" alone has 'u' as its second letter.
            if (!scopes.empty() && scopes.back().kind == Scope::Class) scopes.back().open = label[1] == 'u';
            s = trim(s.substr(std::string(label).size()));
            found = true;
          }
        }
      }
      return s;
    };
    const auto inPublicScope = [&] {
      for (const auto& scope : scopes)
        if (scope.kind == Scope::Skipped || (scope.kind == Scope::Class && !scope.open)) return false;
      return true;
    };
    const auto qualified = [&](const std::string& name) {
      // Named by the innermost class, as the library's diagnostics name them.
      for (auto at = scopes.rbegin(); at != scopes.rend(); ++at)
        if (at->kind == Scope::Class) return at->name + "::" + name;
      return name;
    };
    const auto declare = [&](const std::string& s) {
      if (s.empty() || !inPublicScope()) return;
      if (s.find("= delete") != std::string::npos || s.rfind("friend ", 0) == 0 ||
          s.rfind("using ", 0) == 0 || s.rfind("typedef ", 0) == 0)
        return;
      const std::string name = functionName(s);
      // Overloads fall together under one key, and a name declared in two headers keeps both
      // paths.
      if (!name.empty()) entries[qualified(name)].insert(header);
    };

    for (std::size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      if (c == '"' || (c == '\'' && !(i > 0 && std::isdigit(static_cast<unsigned char>(text[i - 1]))))) {
        statement += c;
        for (++i; i < text.size() && text[i] != c; ++i) statement += text[i];
        statement += c;
        continue;
      }
      if (c == '(') ++parens;
      if (c == ')') --parens;
      // Inside parentheses, braces and semicolons are ordinary text, so "void f(Options o = {});"
      // remains one statement.
      if (parens > 0) {
        statement += c;
        continue;
      }
      if (c == ';') {
        declare(record(statement));
        statement.clear();
      } else if (c == '{') {
        const std::string s = record(statement);
        statement.clear();
        const bool isNamespace = s.rfind("namespace", 0) == 0 || s.rfind("extern \"C\"", 0) == 0;
        std::string head = s;
        if (head.rfind("template", 0) == 0) {
          int angle = 0;
          std::size_t at = 0;
          for (; at < head.size(); ++at) {
            if (head[at] == '<') ++angle;
            if (head[at] == '>' && --angle == 0) break;
          }
          // Turns "template <class T> struct Box" into "struct Box"; counting the angles lets
          // nested ones pass.
          head = trim(head.substr(at + 1));
        }
        // A parenthesis means a function that returns a struct, not a class. "enum class" starts
        // with another word and is skipped below.
        const bool isClass = (head.rfind("class ", 0) == 0 || head.rfind("struct ", 0) == 0) &&
                             head.find('(') == std::string::npos;
        if (isNamespace) {
          scopes.push_back({Scope::Namespace, {}, true});
        } else if (isClass) {
          std::istringstream words(head);
          std::string keyword, name;
          words >> keyword >> name;
          // Members start public in a struct and private in a class, until a label changes that.
          scopes.push_back({Scope::Class, name, keyword == "struct"});
        } else {
          // A function's body, an initialiser or an enumeration: only the declaration before it counts.
          declare(s);
          // A constructor such as "Box() : a{1} {}" pushes this twice, one brace after the other;
          // the second time the statement is empty and declares nothing.
          scopes.push_back({Scope::Skipped, {}, false});
        }
      } else if (c == '}') {
        if (!scopes.empty()) scopes.pop_back();
        statement.clear();
      } else {
        statement += c;
      }
    }
  }
  return entries;
}

}  // namespace testsupport
