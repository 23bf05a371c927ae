/*
 * Creates survey items singly or many in one allocation, and puts off building their attributed
 * strings until one is needed. Until then an item keeps a style and perhaps a bold text, either
 * borrowed through boldText_ or owned in its extras. A pending style and a finished string are
 * never both set: each setter clears the other's state, and makeDeferredString turns the first
 * into the second.
 */
#include "model/SurveyItem.h"

#include "platform/foundation/Text.h"

namespace DIZivadoVevadiro {

namespace {

// Texts of `limit` units or more keep their first limit - 1.
std::optional<std::string> cut(const std::optional<std::string>& text, std::size_t limit) {
  if (!text || platform::utf16Length(*text) < limit) return text;
  return platform::utf16Prefix(*text, limit - 1);
}

}  // namespace

const SurveyItem::Extras SurveyItem::kNoExtras;

namespace {
// Items may keep a pointer to this, so it has to be a lasting object and not a temporary.
const std::string kEmptyText;
}  // namespace

std::shared_ptr<SurveyItem> SurveyItem::itemWithTitle(const std::optional<std::string>& title,
                                                      std::shared_ptr<platform::UIImage> image,
                                                      const std::optional<std::string>& desc,
                                                      const std::optional<std::string>& eventName) {
  auto item = create();
  item->setTitle(title);
  item->setImage(std::move(image));
  // The description keeps at most 99 UTF-16 units and the event name at most 39; the title is not
  // cut.
  item->setDesc(cut(desc, 100));
  item->setEventName(cut(eventName, 40));
  return item;
}

std::shared_ptr<SurveyItem> SurveyItem::itemWithTitle(const std::optional<std::string>& title,
                                                      const std::optional<std::string>& desc) {
  return itemWithTitle(title, nullptr, desc, std::nullopt);
}

void SurveyItem::setAttribtedString(
    const std::shared_ptr<const platform::NSMutableAttributedString>& string) {
  deferredStyle_.reset();
  if (extras_) extras_->deferredBold.reset();
  boldText_ = nullptr;
  // Copied, so later changes to the caller's string do not reach the item.
  attribtedString_ = string ? std::make_shared<platform::NSMutableAttributedString>(*string) : nullptr;
}

void SurveyItem::setAttribtedStringFromDesc(std::shared_ptr<const SurveyOptionTextStyle> style,
                                            std::optional<std::string> bold) {
  attribtedString_.reset();
  deferredStyle_ = std::move(style);
  boldText_ = nullptr;
  // Bold means nothing without a style, so it is dropped. Extras are touched only to store a bold
  // text or to clear an old one.
  if (!deferredStyle_) bold.reset();
  if (bold || extras_) extras().deferredBold = std::move(bold);
}

namespace {

std::vector<std::shared_ptr<SurveyItem>> share(const std::shared_ptr<SurveyItem[]>& block,
                                               std::size_t count) {
  std::vector<std::shared_ptr<SurveyItem>> items;
  items.reserve(count);
  // Each pointer shares ownership of the whole block, so a single item still in use keeps all its
  // neighbours alive.
  for (std::size_t i = 0; i < count; ++i) items.emplace_back(block, &block[i]);
  return items;
}

}  // namespace

std::vector<std::shared_ptr<SurveyItem>> SurveyItem::createMany(std::size_t count) {
  if (count == 0) return {};
  return share(std::shared_ptr<SurveyItem[]>(new SurveyItem[count]), count);
}

std::vector<std::shared_ptr<SurveyItem>> SurveyItem::createMany(
    const std::vector<KeptText>& texts, std::shared_ptr<const void> owner,
    std::shared_ptr<const SurveyOptionTextStyle> style) {
  if (texts.empty()) return {};
  // The block lets go of the owner only after its answers have gone.
  const std::shared_ptr<SurveyItem[]> block(
      new SurveyItem[texts.size()], [owner = std::move(owner)](SurveyItem* items) { delete[] items; });
  for (std::size_t i = 0; i < texts.size(); ++i) {
    SurveyItem& item = block[i];
    // A record without a text has an empty one.
    item.descText_ = texts[i].desc ? texts[i].desc : &kEmptyText;
    // Without a style the bold text is ignored, as in setAttribtedStringFromDesc.
    if (style) {
      item.deferredStyle_ = style;
      item.boldText_ = texts[i].bold;
    }
  }
  return share(block, texts.size());
}

// A borrowed text comes first, then the item's own description, then the empty text.
const std::string& SurveyItem::deferredText() const {
  if (descText_) return *descText_;
  return extras_ && extras_->desc ? *extras_->desc : kEmptyText;
}

// Gives the text without building a pending string; null when there is neither a style nor a
// string.
const std::string* SurveyItem::attribtedText() const {
  if (deferredStyle_) return &deferredText();
  return attribtedString_ ? &attribtedString_->string() : nullptr;
}

// Must be called with a style pending, since it reads the regular attributes from it.
void SurveyItem::makeDeferredString() const {
  const auto style = std::move(deferredStyle_);
  deferredStyle_.reset();
  const std::string& text = deferredText();
  auto made = std::make_shared<platform::NSMutableAttributedString>(text, style->regular);
  const std::string* bold = boldText_;
  if (!bold && extras_ && extras_->deferredBold) bold = &*extras_->deferredBold;
  if (bold) {
    // A bold text that is empty or does not occur leaves everything regular.
    if (auto range = platform::utf16Find(text, *bold); range && range->length > 0)
      made->addAttributes(style->bold, *range);
  }
  // Cleared only now, because `bold` may point into it.
  if (extras_) extras_->deferredBold.reset();
  boldText_ = nullptr;
  attribtedString_ = std::move(made);
}

}  // namespace DIZivadoVevadiro
