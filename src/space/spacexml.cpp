// The XML dump of a space tree, for reading merges by eye. A partition writes
// its plane, its two face lists and then each child inside a <branch>; every
// line is indented by two spaces per level. A subtree is walked with an
// explicit stack of pending nodes and closing texts, so the height of a tree
// costs no call stack.
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "face/facelist.h"
#include "space/spaceleaf.h"
#include "space/spacepartition.h"
#include "util/formatstring.h"
#include "util/textutil.h"

namespace {

const char* const INDENT = "  ";

std::string at(int level, const std::string& text)
{
    return indentLines(text, INDENT, level);
}

// <name /> for a null or empty list, else <name>, the faces, </name>.
void appendListElement(std::string& text, const char* name, const FaceList& list, int level)
{
    if (!list.hasFaces()) {
        text += at(level, formatString("<%s%s>\n", name, " /"));
        return;
    }
    text += at(level, formatString("<%s%s>\n", name, ""));
    list->writeXml(text, level + 1);
    text += at(level, formatString("</%s>\n", name));
}

std::string leafElement(const SpaceLeaf& leaf, int level)
{
    return at(level, formatString("<leaf type=\"%s\" />\n", leaf.isIn() ? "IN" : "OUT"));
}

std::string branchOpening(const char* side, int level)
{
    return at(level, formatString("<branch side=\"%s\"%s>\n", side, ""));
}

// A partition's element up to the place of its negative child.
std::string partitionOpening(const SpacePartition& node, int level)
{
    std::string text = at(level, "<partition>\n");
    FaceImpl::writeXmlPlane(text, node.partition.plane(), level + 1);
    text += at(level + 1, "<partition-faces>\n");
    appendListElement(text, "parallel", node.partition.parallel(), level + 2);
    appendListElement(text, "opposite", node.partition.opposite(), level + 2);
    text += at(level + 1, "</partition-faces>\n");
    text += branchOpening("-", level + 1);
    return text;
}

void put(std::ostream& out, const std::string& text)
{
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

} // namespace

void SpaceLeaf::writeXml(std::ostream& out, int indent, bool) const
{
    put(out, leafElement(*this, indent));
}

void SpacePartition::writeXml(std::ostream& out, int indent, bool recursive) const
{
    // Last pushed, first written: a node's element, or (node null) a text.
    struct Pending {
        const ISpaceNode* node;
        int level;
        std::string text;
    };
    std::vector<Pending> stack;
    stack.push_back({this, indent, {}});
    const auto child = [&](const SpaceNodePtr& c, int level) {
        if (!recursive)
            stack.push_back({nullptr, 0, at(level, "<!-- ... more ... -->\n")});
        else if (c)
            stack.push_back({c.get(), level, {}});
    };
    while (!stack.empty()) {
        Pending top = std::move(stack.back());
        stack.pop_back();
        if (top.node == nullptr) {
            put(out, top.text);
        } else if (const SpaceLeaf* leaf = top.node->asLeaf()) {
            put(out, leafElement(*leaf, top.level));
        } else if (const SpacePartition* node = top.node->asPartition()) {
            const int k = top.level;
            put(out, partitionOpening(*node, k));
            stack.push_back({nullptr, 0, at(k + 1, "</branch>\n") + at(k, "</partition>\n")});
            child(node->positive, k + 2);
            stack.push_back({nullptr, 0, at(k + 1, "</branch>\n") + branchOpening("+", k + 1)});
            child(node->negative, k + 2);
        }
    }
}
