// Walking the parser's chains in the order written.
//
// The parser builds lists newest first: a chain's head is the item written
// last and each item points to the one written before it. Operations that
// must handle items in the order written collect the chain and walk it
// backwards, in a loop, so a long list costs no stack.
#ifndef KORPEX_MQL_CHAIN_H
#define KORPEX_MQL_CHAIN_H

#include <vector>

// Calls `step` on each item, first written first, until it answers false;
// `next` gives the item written before a given one. Answers whether every
// item was handled.
template <class Item, class Next, class Step>
bool forEachInWrittenOrder(Item* pHead, Next next, Step step) {
  std::vector<Item*> items;
  for (Item* p = pHead; p != nullptr; p = next(p)) items.push_back(p);
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    if (!step(*it)) return false;
  }
  return true;
}

#endif  // KORPEX_MQL_CHAIN_H
