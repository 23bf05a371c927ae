#pragma once
// The keys of the host's "content" dictionary and the type the survey takes for each: the one list that
// the router, the host program's warnings, the fuzzers and the test harness read.

#include <array>
#include <cstddef>
#include <string_view>

namespace DIZivadoVevadiro {

enum class ContentType {
  Text,
  TextList,    // every element a text, or the whole list is absent
  OptionList,  // records mapping text keys to texts, or the whole list is absent
  Number,
};

enum class ContentKey {
  DiseaseId,
  ItemIds,
  From,
  SubmitText,
  EndTitle,
  EndDesc,
  HomeTitle,
  HomeYesOption,
  HomeNoOption,
  HomeNotsureOption,
  NoPanelDesc,
  NoPanelOption,
  NotsurePanelDesc,
  NotsurePanelOption,
  PassiveDiagnose,
};

struct ContentKeyEntry {
  ContentKey key;
  std::string_view name;
  ContentType type;
};

// In the order of ContentKey, so a key's entry is at its own index.
inline constexpr std::array<ContentKeyEntry, 15> kContentKeys{{
    {ContentKey::DiseaseId, "diseaseId", ContentType::Text},
    {ContentKey::ItemIds, "itemIds", ContentType::TextList},
    {ContentKey::From, "from", ContentType::Text},
    {ContentKey::SubmitText, "submitText", ContentType::Text},
    {ContentKey::EndTitle, "endTitle", ContentType::Text},
    {ContentKey::EndDesc, "endDesc", ContentType::Text},
    {ContentKey::HomeTitle, "homeTitle", ContentType::Text},
    {ContentKey::HomeYesOption, "homeYesOption", ContentType::Text},
    {ContentKey::HomeNoOption, "homeNoOption", ContentType::Text},
    {ContentKey::HomeNotsureOption, "homeNotsureOption", ContentType::Text},
    {ContentKey::NoPanelDesc, "noPanelDesc", ContentType::Text},
    {ContentKey::NoPanelOption, "noPanelOption", ContentType::OptionList},
    {ContentKey::NotsurePanelDesc, "notsurePanelDesc", ContentType::Text},
    {ContentKey::NotsurePanelOption, "notsurePanelOption", ContentType::OptionList},
    {ContentKey::PassiveDiagnose, "passiveDiagnose", ContentType::Number},
}};

constexpr bool contentKeysInOrder() {
  for (std::size_t i = 0; i < kContentKeys.size(); ++i)
    if (static_cast<std::size_t>(kContentKeys[i].key) != i) return false;
  return true;
}
static_assert(contentKeysInOrder(), "kContentKeys must list the keys in the order of ContentKey");

constexpr const ContentKeyEntry& contentKeyEntry(ContentKey key) {
  return kContentKeys[static_cast<std::size_t>(key)];
}

constexpr std::string_view contentKeyName(ContentKey key) {
  return contentKeyEntry(key).name;
}

// The entry of a key the survey reads, or null.
constexpr const ContentKeyEntry* findContentKey(std::string_view name) {
  for (const auto& entry : kContentKeys)
    if (entry.name == name) return &entry;
  return nullptr;
}

// The keys of one record of an option list; both are texts. Other keys are kept but never read.
inline constexpr std::string_view kOptionValueKey = "value";  // the option's whole text
inline constexpr std::string_view kOptionBoldKey = "bold";    // the part of it shown in bold
inline constexpr std::array<std::string_view, 2> kOptionRecordKeys{kOptionValueKey, kOptionBoldKey};

}  // namespace DIZivadoVevadiro
