#pragma once
// The view tree as JSON, and the view queries the script commands share with it.

#include <memory>
#include <optional>
#include <string>

#include "host/DumpJson.h"
#include "platform/ui/UIView.h"

namespace host {

// A label's text (plain or attributed) or a button's title; absent for other views and when unset.
std::optional<std::string> viewText(const DIZivadoVevadiro::platform::UIView& view);

// Drawn at all: neither it nor an ancestor is hidden or (nearly) transparent.
bool isVisible(const DIZivadoVevadiro::platform::UIView& view);

// The top-most visible view whose text is exactly `text`: later in drawing order wins.
std::shared_ptr<DIZivadoVevadiro::platform::UIView> findViewWithText(
    const std::shared_ptr<DIZivadoVevadiro::platform::UIView>& root, const std::string& text);

// {"class":"UILabel","frame":[x,y,w,h],"alpha":1,"hidden":false,"interaction":true,...,"subviews":[...]}
// with the frame in window points.
void appendNode(std::string& out, const DIZivadoVevadiro::platform::UIView& view);

// {"call":"host.tree","root":NODE}
std::string treeJsonLine(const DIZivadoVevadiro::platform::UIView& root);

}  // namespace host
