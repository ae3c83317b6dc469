// SPDX-License-Identifier: MIT
#include "HBuilder.h"
#include "Node.h"

namespace tex {

namespace {

struct Item {
    const Node* node;
    LayoutEnv env;
    AtomType type;
};

void flatten(const NodeList& list, const LayoutEnv& env, std::vector<Item>& out) {
    for (const NodePtr& node : list) {
        if (const NodeList* inner = node->inlineChildren())
            flatten(*inner, node->inlineEnv(env), out);
        else
            out.push_back({node.get(), env, node->atomType()});
    }
}

// The inter-atom spacing table of the TeXbook (chapter 18): 0 none, 1 thin, 2 medium,
// 3 thick; negative values apply only in display and text styles.
constexpr int kSpacing[8][8] = {
    //        Ord Op  Bin Rel Open Close Punct Inner
    /*Ord*/ {0, 1, -2, -3, 0, 0, 0, -1},
    /*Op*/ {1, 1, 0, -3, 0, 0, 0, -1},
    /*Bin*/ {-2, -2, 0, 0, -2, 0, 0, -2},
    /*Rel*/ {-3, -3, 0, 0, -3, 0, 0, -3},
    /*Open*/ {0, 0, 0, 0, 0, 0, 0, 0},
    /*Close*/ {0, 1, -2, -3, 0, 0, 0, -1},
    /*Punct*/ {-1, -1, 0, -1, -1, -1, -1, -1},
    /*Inner*/ {-1, 1, -2, -3, -1, 0, -1, -1},
};

double spacingMu(AtomType left, AtomType right, const MathStyle& style) {
    const int v = kSpacing[static_cast<int>(left)][static_cast<int>(right)];
    if (v < 0 && style.isScript())
        return 0;
    switch (v < 0 ? -v : v) {
    case 1:
        return 3;
    case 2:
        return 4;
    case 3:
        return 5;
    default:
        return 0;
    }
}

bool isBinBreaker(AtomType t) {
    return t == AtomType::Bin || t == AtomType::Op || t == AtomType::Rel || t == AtomType::Open ||
           t == AtomType::Punct;
}

} // namespace

BoxPtr layoutList(const NodeList& list, const LayoutEnv& env, const char* tag,
                  std::vector<LineBreak>* breaks) {
    std::vector<Item> items;
    items.reserve(list.size());
    flatten(list, env, items);

    // Appendix G rules 5 and 6: a Bin without a left operand, or before a
    // relation, a closing or punctuation, is an Ord.
    int previous = -1;
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        AtomType& t = items[static_cast<size_t>(i)].type;
        if (t == AtomType::None)
            continue;
        if (t == AtomType::Bin && (previous < 0 || isBinBreaker(items[size_t(previous)].type)))
            t = AtomType::Ord;
        if ((t == AtomType::Rel || t == AtomType::Close || t == AtomType::Punct) && previous >= 0 &&
            items[size_t(previous)].type == AtomType::Bin)
            items[size_t(previous)].type = AtomType::Ord;
        previous = i;
    }
    if (previous >= 0 && items[size_t(previous)].type == AtomType::Bin)
        items[size_t(previous)].type = AtomType::Ord;

    HBuilder row;
    AtomType last = AtomType::None;
    double breakEnd = -1; // after a relation or binary operator: where a line may end
    for (const Item& item : items) {
        if (item.type != AtomType::None) {
            if (last != AtomType::None) {
                const double mu = spacingMu(last, item.type, item.env.style);
                if (mu > 0)
                    row.kern(mu * item.env.mu());
            }
            // A run of relations (=:, <=) breaks only after its last one.
            if (breaks && breakEnd >= 0 && !(last == AtomType::Rel && item.type == AtomType::Rel))
                breaks->push_back({breakEnd, row.width()});
            breakEnd = -1;
            last = item.type;
        }
        row.add(item.node->build(item.env));
        if (item.type == AtomType::Bin || item.type == AtomType::Rel)
            breakEnd = row.width();
    }
    return row.finish(tag);
}

} // namespace tex
