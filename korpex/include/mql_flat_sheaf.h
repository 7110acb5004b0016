// Flat sheaves: a query result as one flat list of matched objects per
// object type, in the order in which the sheaf met them (depth first: a
// straw's entries in order, each followed by those of its inner sheaf).
//
// A FlatStraw holds either matched objects it owns (the arena-based variant,
// filled by flattening a sheaf) or an object store of the database's objects
// of one type (the InstObject-based variant), from which its iterator makes
// matched objects on the fly. A FlatSheaf maps object type ids to flat
// straws, in ascending id order; id -1 is the straw "pow_m" of gap entries.
#ifndef MQL_FLAT_SHEAF_H
#define MQL_FLAT_SHEAF_H

#include <list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "arena.h"
#include "inst_skiplist.h"

class MatchedObject;
class ObjectBlockBase;
class OvexDB;
class OvexOutput;
class SetOfMonadsWithInst;
class Sheaf;
class StringList;

// Object types a flat sheaf is made over: (object type id, name) pairs.
typedef std::list<std::pair<int, std::string> > ListOfObjectTypes;

class FlatStraw {
 public:
  // Arena-based: collects matched objects added with addMO.
  explicit FlatStraw(const std::string& objectTypeName);
  // InstObject-based over the holder (taken over); the block, whose
  // retrieved features the objects carry, is not.
  FlatStraw(const std::string& objectTypeName, SetOfMonadsWithInst* pHolder,
            const ObjectBlockBase* pObjectBlock);
  FlatStraw(const FlatStraw&) = delete;
  FlatStraw& operator=(const FlatStraw&) = delete;
  ~FlatStraw();

  // Takes the entry over. An InstObject-based straw throws KorpexException
  // and leaves the entry with the caller.
  void addMO(MatchedObject* pMO);

  const std::string& getObjectTypeName() const { return m_object_type_name; }
  bool isArenaBased() const { return m_pArena != nullptr; }

  // " < ", the entries, " > \n"; a "flatstraw" element; an object with
  // "object_type_name" and "matched_objects".
  void printConsole(OvexOutput* pOut) const;
  void printXML(OvexOutput* pOut) const;
  void printJSON(OvexOutput* pOut) const;

 private:
  friend class FlatStrawConstIterator;

  std::unique_ptr<Arena> m_pArena;
  std::unique_ptr<SetOfMonadsWithInst> m_pHolder;
  const ObjectBlockBase* m_pObjectBlock;
  std::string m_object_type_name;
};

// The entries of a flat straw. An InstObject-based straw's entries are made
// as they are reached and stay valid until two further calls of next().
class FlatStrawConstIterator {
 public:
  explicit FlatStrawConstIterator(const FlatStraw* pFlatStraw);
  FlatStrawConstIterator(const FlatStrawConstIterator& other);
  FlatStrawConstIterator& operator=(const FlatStrawConstIterator&) = delete;
  ~FlatStrawConstIterator();

  bool hasNext() const;
  MatchedObject* next();
  MatchedObject* current();

 private:
  // Keeps a new entry over the InstObject as the latest, and frees the one
  // made two calls before.
  MatchedObject* keep(const InstObject* pInstObject);

  const FlatStraw* m_pFlatStraw;
  // Arena-based straws; held by value, so that walking a straw (as its
  // destructor does) never allocates.
  bool m_bArenaBased;
  ArenaConstIterator m_arenaIterator;
  InstIterator m_instIterator;
  std::unique_ptr<MatchedObject> m_pPrevious;
  std::unique_ptr<MatchedObject> m_pLatest;
};

class FlatSheaf {
 public:
  // Over all object types: a straw for each type as it first occurs.
  FlatSheaf();
  // Over the listed types only: one arena-based straw per entry, made now.
  explicit FlatSheaf(const ListOfObjectTypes& objectTypes);
  FlatSheaf(const FlatSheaf&) = delete;
  FlatSheaf& operator=(const FlatSheaf&) = delete;
  ~FlatSheaf();

  // A new arena-based straw under the id, replacing one held there.
  FlatStraw* addFlatStraw(int objectTypeId, const std::string& objectTypeName);
  // Stores the straw (taken over) under the id, deleting one held there.
  void setFlatStraw(int objectTypeId, FlatStraw* pFlatStraw);
  // True when a straw took the entry over (the gap straw for gap entries,
  // else the straw of the entry's object type, made first when the sheaf is
  // over all types).
  bool addMO(MatchedObject* pMO);

  bool isFail() const { return m_bFail; }
  void setFail(bool bFail) { m_bFail = bFail; }
  bool isAllTypes() const { return m_bAllTypes; }

  // Takes the vector over, deleting one held before.
  void setOBBVec(std::vector<ObjectBlockBase*>* pOBBVec);
  const std::vector<ObjectBlockBase*>* getOBBVec() const { return m_pOBBVec; }

  // Console " // \n" when failed, else " // < ", the straws, " >\n". XML and
  // JSON write nothing when failed.
  void printConsole(OvexOutput* pOut) const;
  void printXML(OvexOutput* pOut) const;
  void printJSON(OvexOutput* pOut) const;
  // The lines of the "flatsheaf" document type declaration.
  static void printDTD(OvexOutput* pOut);

 private:
  friend class FlatSheafConstIterator;
  void deleteOBBVec();

  std::map<int, FlatStraw*> m_straws;
  bool m_bAllTypes;
  bool m_bFail;
  std::vector<ObjectBlockBase*>* m_pOBBVec;
};

// The straws of a flat sheaf in ascending id order. Past the end next() and
// current() throw KorpexException "hasNext() was false".
class FlatSheafConstIterator {
 public:
  explicit FlatSheafConstIterator(const FlatSheaf* pFlatSheaf);
  bool hasNext() const;
  FlatStraw* next();
  FlatStraw* current() const;

 private:
  const FlatSheaf* m_pFlatSheaf;
  std::map<int, FlatStraw*>::const_iterator m_it;
};

// Flattening consumes the sheaf: *ppSheaf is null afterwards, and the flat
// sheaf holds the entries and the sheaf's object-block descriptions. Each
// returns null, and changes nothing, when there is no sheaf.
//
// Over the listed types; an empty list means all types.
FlatSheaf* mql_flatten_sheaf(const ListOfObjectTypes& objectTypes, Sheaf** ppSheaf);
// Over all types.
FlatSheaf* mql_flatten_sheaf(Sheaf** ppSheaf);
// Over the named types (none, or no list: all types). A name that names no
// object type, or a failing lookup, gives null and leaves the sheaf alone.
FlatSheaf* mql_flatten_sheaf(const StringList* pObjectTypeNames, OvexDB* pDB, Sheaf** ppSheaf);

#endif  // MQL_FLAT_SHEAF_H
