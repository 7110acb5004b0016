// Flat straws, flat sheaves, their iterators, flattening and their writers.
#include "mql_flat_sheaf.h"

#include <ostream>

#include "inst.h"
#include "korpex_exception.h"
#include "mql_matched_object.h"
#include "mql_object_block_base.h"
#include "mql_sheaf.h"
#include "ovex_output.h"
#include "ovexdb.h"
#include "sheaf_tree.h"
#include "string_list.h"

namespace {

const int kFlatStrawChunkSize = 0x80000;
// An arena cell holds one MatchedObject pointer.
const int kCellSize = 8;
// The cell size is fixed at 8 and used both for storing and for iterating, so a narrower pointer
// merely leaves part of its cell unused.
static_assert(sizeof(MatchedObject*) <= kCellSize, "a pointer must fit in an arena cell");

// Map key for entries that are not object entries. The straws are kept in key order, so this one
// precedes those with non-negative type ids when a sheaf is walked or printed.
const int kGapStrawId = -1;

}  // namespace

// ---- FlatStraw ----

FlatStraw::FlatStraw(const std::string& objectTypeName)
    : m_pArena(new Arena(kFlatStrawChunkSize)),
      m_pObjectBlock(nullptr),
      m_object_type_name(objectTypeName) {}

// Makes a straw without an arena: its entries are created from the holder's objects during
// iteration, each with pObjectBlock as its description. The null arena is what the other methods
// use to tell the two kinds apart.
FlatStraw::FlatStraw(const std::string& objectTypeName, SetOfMonadsWithInst* pHolder,
                     const ObjectBlockBase* pObjectBlock)
    : m_pHolder(pHolder), m_pObjectBlock(pObjectBlock), m_object_type_name(objectTypeName) {}

// The arena stores only pointers, so the entries have to be deleted one by one. In a straw without
// an arena the iterators own the entries they create, and there is nothing to delete here.
FlatStraw::~FlatStraw() {
  if (!m_pArena) return;
  FlatStrawConstIterator it(this);
  while (it.hasNext()) delete it.next();
}

// The straw owns the entry once it has been stored, and deletes it in its destructor.
void FlatStraw::addMO(MatchedObject* pMO) {
  if (!m_pArena) {
    KORPEX_THROW(KorpexException,
                 "Error: FlatStraw::addMO() was called, even though this was not an "
                 "Arena-based FlatStraw.");
  }
  void* cell = m_pArena->allocate(kCellSize);
  *static_cast<MatchedObject**>(cell) = pMO;
}

// ---- FlatStrawConstIterator ----

FlatStrawConstIterator::FlatStrawConstIterator(const FlatStraw* pFlatStraw)
    : m_pFlatStraw(pFlatStraw), m_bArenaBased(pFlatStraw != nullptr && pFlatStraw->m_pArena) {
  // An iterator over no straw is allowed: hasNext() is false, and next() and current() throw.
  if (pFlatStraw == nullptr) return;
  if (m_bArenaBased) {
    m_arenaIterator = ArenaConstIterator(pFlatStraw->m_pArena.get(), kCellSize);
  } else {
    // The range is set on the holder itself, so it is widened to all monads before each start; a
    // range left from earlier use could hide objects.
    pFlatStraw->m_pHolder->setRange(1, MAX_MONAD);
    pFlatStraw->m_pHolder->firstObjectInRange(m_instIterator);
  }
}

FlatStrawConstIterator::FlatStrawConstIterator(const FlatStrawConstIterator& other)
    : m_pFlatStraw(other.m_pFlatStraw),
      m_bArenaBased(other.m_bArenaBased),
      m_arenaIterator(other.m_arenaIterator),
      m_instIterator(other.m_instIterator) {
  // The kept entries are copied, not shared, so that each iterator deletes its own. Pointers
  // handed out by the source iterator still depend on the source.
  if (other.m_pPrevious) m_pPrevious.reset(new MatchedObject(*other.m_pPrevious));
  if (other.m_pLatest) m_pLatest.reset(new MatchedObject(*other.m_pLatest));
}

FlatStrawConstIterator::~FlatStrawConstIterator() {}

bool FlatStrawConstIterator::hasNext() const {
  if (m_pFlatStraw == nullptr) return false;
  if (m_bArenaBased) return m_arenaIterator.hasNext();
  return m_instIterator.hasNext();
}

// With an arena, the pointer returned belongs to the straw and lives as long as it does. Otherwise
// the entry is made for this call and belongs to the iterator, so callers must not delete it in
// either case.
MatchedObject* FlatStrawConstIterator::next() {
  if (m_bArenaBased) return *static_cast<MatchedObject* const*>(m_arenaIterator.next());
  if (!hasNext()) KORPEX_THROW(KorpexException, "hasNext() is false");
  return keep(m_instIterator.next());
}

MatchedObject* FlatStrawConstIterator::current() {
  if (m_bArenaBased) return *static_cast<MatchedObject* const*>(m_arenaIterator.current());
  if (!hasNext()) KORPEX_THROW(KorpexException, "hasNext() is false");
  return keep(m_instIterator.current());
}

// Keeps the two newest entries alive. After calls returning A, B and C, A has been deleted while B
// and C are valid, so a caller may compare an entry with the one before it but must not hold on to
// it longer. current() counts as such a call as well.
MatchedObject* FlatStrawConstIterator::keep(const InstObject* pInstObject) {
  // Created before anything is moved, so that a failure here leaves both earlier entries intact.
  std::unique_ptr<MatchedObject> made(new MatchedObject(pInstObject, m_pFlatStraw->m_pObjectBlock));
  m_pPrevious = std::move(m_pLatest);
  m_pLatest = std::move(made);
  return m_pLatest.get();
}

// ---- FlatSheaf ----

FlatSheaf::FlatSheaf() : m_bAllTypes(true), m_bFail(false), m_pOBBVec(nullptr) {}

// Limits the sheaf to the listed types and gives each an empty straw, so a type without matches
// still shows up in the output. Entries that are not object entries are turned away by addMO
// unless a straw is put under their key.
FlatSheaf::FlatSheaf(const ListOfObjectTypes& objectTypes) : FlatSheaf() {
  m_bAllTypes = false;
  for (const std::pair<int, std::string>& type : objectTypes) addFlatStraw(type.first, type.second);
}

FlatSheaf::~FlatSheaf() {
  for (std::pair<const int, FlatStraw*>& entry : m_straws) delete entry.second;
  setOBBVec(nullptr);
}

FlatStraw* FlatSheaf::addFlatStraw(int objectTypeId, const std::string& objectTypeName) {
  FlatStraw* pFlatStraw = new FlatStraw(objectTypeName);
  setFlatStraw(objectTypeId, pFlatStraw);
  return pFlatStraw;
}

// Takes ownership of the straw and deletes the one it replaces, so the straw passed in must not be
// the one already stored under that id.
void FlatSheaf::setFlatStraw(int objectTypeId, FlatStraw* pFlatStraw) {
  // Holds the straw while the map may have to allocate a new slot; if that throws, the straw is
  // still freed.
  std::unique_ptr<FlatStraw> straw(pFlatStraw);
  FlatStraw*& slot = m_straws[objectTypeId];
  delete slot;
  slot = straw.release();
}

// Returns false when the sheaf is limited to certain types and has no straw for this one; the
// entry then remains the caller's. On true the sheaf owns it.
bool FlatSheaf::addMO(MatchedObject* pMO) {
  const int key = pMO->isObjectEntry() ? pMO->getObjectTypeId() : kGapStrawId;
  std::map<int, FlatStraw*>::iterator it = m_straws.find(key);
  if (it == m_straws.end()) {
    if (!m_bAllTypes) return false;
    // The straw is in the map before it takes the entry, so that the entry
    // is never owned twice should one of the steps fail.
    std::unique_ptr<FlatStraw> straw(new FlatStraw(pMO->getObjectTypeName()));
    it = m_straws.insert(std::make_pair(key, nullptr)).first;
    it->second = straw.release();
  }
  it->second->addMO(pMO);
  return true;
}

// Takes over the vector and the blocks in it, freeing the previous set. Passing null just frees,
// which is how the destructor uses it.
void FlatSheaf::setOBBVec(std::vector<ObjectBlockBase*>* pOBBVec) {
  if (m_pOBBVec != nullptr) {
    for (ObjectBlockBase* pBlock : *m_pOBBVec) delete pBlock;
    delete m_pOBBVec;
  }
  m_pOBBVec = pOBBVec;
}

// ---- FlatSheafConstIterator ----

FlatSheafConstIterator::FlatSheafConstIterator(const FlatSheaf* pFlatSheaf)
    : m_pFlatSheaf(pFlatSheaf), m_it(pFlatSheaf->m_straws.begin()) {}

bool FlatSheafConstIterator::hasNext() const { return m_it != m_pFlatSheaf->m_straws.end(); }

FlatStraw* FlatSheafConstIterator::next() {
  if (!hasNext()) KORPEX_THROW(KorpexException, "hasNext() was false");
  // The post-increment moves the iterator on but still yields the straw at the old position.
  return (m_it++)->second;
}

FlatStraw* FlatSheafConstIterator::current() const {
  if (!hasNext()) KORPEX_THROW(KorpexException, "hasNext() was false");
  return m_it->second;
}

// ---- Flattening ----

namespace {

// Moves the sheaf's entries and descriptions into the flat sheaf and deletes
// the sheaf. Should flattening fail half-way, the entries not yet moved stay
// in the sheaf, which stays the caller's.
FlatSheaf* flattenInto(std::unique_ptr<FlatSheaf> flat, Sheaf** ppSheaf) {
  Sheaf* pSheaf = *ppSheaf;
  // A failed sheaf passes on only the flag and its descriptions; its list is not touched.
  if (pSheaf->isFail()) {
    flat->setFail(true);
  } else {
    SheafTree::flattenStraws(*pSheaf->getList(), flat.get());
  }
  // The descriptions are taken over before the sheaf is deleted, for a failed sheaf as well.
  flat->setOBBVec(pSheaf->takeOBBVec());
  delete pSheaf;
  *ppSheaf = nullptr;
  return flat.release();
}

}  // namespace

FlatSheaf* mql_flatten_sheaf(const ListOfObjectTypes& objectTypes, Sheaf** ppSheaf) {
  // An empty list means no limit on types, not an empty result.
  if (objectTypes.empty()) return mql_flatten_sheaf(ppSheaf);
  if (ppSheaf == nullptr || *ppSheaf == nullptr) return nullptr;
  return flattenInto(std::unique_ptr<FlatSheaf>(new FlatSheaf(objectTypes)), ppSheaf);
}

FlatSheaf* mql_flatten_sheaf(Sheaf** ppSheaf) {
  if (ppSheaf == nullptr || *ppSheaf == nullptr) return nullptr;
  return flattenInto(std::unique_ptr<FlatSheaf>(new FlatSheaf()), ppSheaf);
}

// Looks up the type ids by name and then flattens. If a lookup fails or a name is unknown, null is
// returned before the sheaf is touched, so *ppSheaf is still set and still the caller's; after
// success it is null.
FlatSheaf* mql_flatten_sheaf(const StringList* pObjectTypeNames, OvexDB* pDB, Sheaf** ppSheaf) {
  if (pObjectTypeNames == nullptr || pObjectTypeNames->isEmpty()) return mql_flatten_sheaf(ppSheaf);
  if (ppSheaf == nullptr || *ppSheaf == nullptr) return nullptr;
  ListOfObjectTypes objectTypes;
  StringListConstIterator it = pObjectTypeNames->const_iterator();
  while (it.hasNext()) {
    const std::string name = it.next();
    bool bExists = false;
    int id = 0;
    eObjectRangeType rangeType;
    eMonadUniquenessType uniqueness;
    if (!pDB->objectTypeExists(name, bExists, id, rangeType, uniqueness) || !bExists) {
      return nullptr;
    }
    objectTypes.push_back(std::make_pair(id, name));
  }
  return mql_flatten_sheaf(objectTypes, ppSheaf);
}

// ---- Writers ----

void FlatStraw::printConsole(OvexOutput* pOut) const {
  *pOut->getOutputStream() << " < ";
  FlatStrawConstIterator it(this);
  while (it.hasNext()) it.next()->printConsole(pOut, false);
  *pOut->getOutputStream() << " > \n";
}

void FlatStraw::printXML(OvexOutput* pOut) const {
  AttributePairList attributes;
  attributes.push_back(std::make_pair(std::string("object_type_name"), m_object_type_name));
  pOut->startTagWithAttributes("flatstraw", attributes, true);
  FlatStrawConstIterator it(this);
  while (it.hasNext()) it.next()->printXML(pOut, false);
  pOut->endTag("flatstraw", true);
}

void FlatStraw::printJSON(OvexOutput* pOut) const {
  pOut->jsonStartStruct();
  pOut->jsonLabel("object_type_name");
  pOut->jsonOutString(m_object_type_name);
  pOut->jsonLabel("matched_objects");
  pOut->jsonStartArray();
  FlatStrawConstIterator it(this);
  while (it.hasNext()) it.next()->printJSON(pOut, false);
  pOut->jsonEndArray();
  pOut->jsonEndStruct();
}

void FlatSheaf::printConsole(OvexOutput* pOut) const {
  std::ostream& os = *pOut->getOutputStream();
  // On the console a failed sheaf prints as a bare marker without brackets, which sets it apart
  // from a sheaf that merely has no straws. The XML and JSON writers put out nothing at all for
  // it.
  if (m_bFail) {
    os << " // \n";
    return;
  }
  os << " // < ";
  for (const std::pair<const int, FlatStraw*>& entry : m_straws) entry.second->printConsole(pOut);
  os << " >\n";
}

void FlatSheaf::printXML(OvexOutput* pOut) const {
  if (m_bFail) return;
  pOut->startTag("flatsheaf", true);
  for (const std::pair<const int, FlatStraw*>& entry : m_straws) entry.second->printXML(pOut);
  pOut->endTag("flatsheaf", true);
}

void FlatSheaf::printJSON(OvexOutput* pOut) const {
  if (m_bFail) return;
  pOut->jsonLabel("flatsheaf");
  pOut->jsonStartStruct();
  pOut->jsonLabel("straws");
  pOut->jsonStartArray();
  for (const std::pair<const int, FlatStraw*>& entry : m_straws) entry.second->printJSON(pOut);
  pOut->jsonEndArray();
  pOut->jsonEndStruct();
}

// Describes the elements written by the two printXML methods, so a change to their tags or
// attributes has to be made here too.
void FlatSheaf::printDTD(OvexOutput* pOut) {
  std::ostream& os = *pOut->getOutputStream();
  os << "  <!ELEMENT flatsheaf (flatstraw)* >";
  pOut->newline();
  os << "  <!ELEMENT flatstraw (matched_object)* >";
  pOut->newline();
  os << "  <!ATTLIST flatstraw";
  pOut->newline();
  os << "      object_type_name CDATA #REQUIRED >";
  pOut->newline();
}
