/*
 * Picks the close button's label by matching the language part of the user's first preferred
 * language against a small built-in table.
 */
#include "popup/SurveyCloseButton.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "platform/ui/UIApplication.h"

namespace DIZivadoVevadiro {

namespace {

// The language part of a tag such as "zh-Hans-CN" or "pt_BR", in lower case.
std::string languageOf(std::string_view tag) {
  // Without a separator find_first_of gives npos, and substr then keeps the whole tag.
  std::string language(tag.substr(0, tag.find_first_of("-_")));
  std::transform(language.begin(), language.end(), language.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return language;
}

}  // namespace

std::string surveyCloseButtonLabel() {
  static constexpr std::pair<std::string_view, std::string_view> kClose[] = {
      {"en", "Close"},  {"zh", "关闭"},   {"ja", "閉じる"},    {"ko", "닫기"},   {"ar", "إغلاق"},
      {"es", "Cerrar"}, {"fr", "Fermer"}, {"de", "Schließen"}, {"pt", "Fechar"}, {"ru", "Закрыть"},
  };
  const platform::Value languages =
      platform::NSUserDefaults::standardUserDefaults().objectForKey("AppleLanguages");
  const platform::Array* list = languages.array();
  // A missing or empty list, or a first entry that is not text, leaves this null and ends in
  // English. Later entries are not tried: "it" followed by "fr" gives "Close".
  const std::string* first = list && !list->empty() ? list->front().text() : nullptr;
  if (first) {
    const std::string language = languageOf(*first);
    for (const auto& [code, text] : kClose)
      if (code == language) return std::string(text);
  }
  return std::string(kClose[0].second);
}

}  // namespace DIZivadoVevadiro
