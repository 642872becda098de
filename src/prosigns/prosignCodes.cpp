#include "prosigns/prosignCodes.h"

#include <string>

#include "util/replacer.h"

namespace kc {

namespace {

const Replacer& toCode() {
  static const Replacer r({{"<AS>", "("},
                           {"<AR>", ")"},
                           {"<BT>", "{"},
                           {"<KA>", "}"},
                           {"<SK>", "["},
                           {"<SN>", "]"},
                           {"<HH>", "#"},
                           {"Ø", "0"},
                           {"+", ")"},
                           {"=", "{"},
                           {"<VE>", "$"},
                           {"<DU>", "%"},
                           {"<VA>", "!"},
                           {"<SOS>", "&"}});
  return r;
}

const Replacer& lessonToCode() {
  static const Replacer r({{"<AS>", "("},
                           {"<AR>", ")"},
                           {"<BT>", "{"},
                           {"<KA>", "}"},
                           {"<SK>", "["},
                           {"<SN>", "]"},
                           {"<HH>", "#"},
                           {"+", ")"},
                           {"=", "{"},
                           {"<VE>", "$"},
                           {"<DU>", "%"},
                           {"<VA>", "!"},
                           {"<SOS>", "&"}});
  return r;
}

std::string_view outputForm(char c) {
  switch (c) {
    case '(': return "<AS>";
    case ')': return "<AR>";
    case '{': return "<BT>";
    case '}': return "<KA>";
    case '[': return "<SK>";
    case ']': return "<SN>";
    case '#': return "<HH>";
    case '0': return "Ø";
    case '$': return "<VE>";
    case '!': return "<VA>";
    case '%': return "<DU>";
    case '&': return "<SOS>";
    default: return {};
  }
}

}  // namespace

std::string prosignToCode(std::string_view text) { return toCode().apply(text); }
std::string lessonProsignToCode(std::string_view text) { return lessonToCode().apply(text); }

std::string codeToProsign(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  for (char c : text) {
    const std::string_view form = outputForm(c);
    if (form.empty()) {
      out.push_back(c);
    } else {
      out.append(form);
    }
  }
  return out;
}

std::string prosignText(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  for (char c : text) {
    const std::string_view form = c == '0' ? std::string_view() : outputForm(c);
    if (form.empty()) {
      out.push_back(c);
    } else {
      out.append(form);
    }
  }
  return out;
}

bool isProsignCode(char32_t c) {
  return c < 0x80 && c != '0' && !outputForm(static_cast<char>(c)).empty();
}

}  // namespace kc
