// The topographic matcher: matches a checked query tree against the objects
// its object blocks fetched beforehand, and assembles the matches into a
// sheaf.
//
// One function per kind of node, all walking the tree recursively. Three
// monad sets frame every call: the universe U, the substrate Su inside it
// (the stretches missing from Su between its ranges are its gaps) and the
// start monad Sm at which the element must begin. At the top U is the range
// of the IN set and Su the IN set; inside an object block U is the object's
// range and Su its monads; inside a gap block both are the gap.
//
// No database access happens here except in R_inst, which the aggregate pass
// calls to fill each object block's store before matching starts. Every
// returned list, sheaf or entry belongs to the caller.
//
// The matcher writes two things into the tree while it runs: the prefix
// straw of each sequence (read by object reference usages) and each object
// block's MQLObject (the candidate's values); one tree is matched by one
// thread at a time.
#ifndef MQL_R_H
#define MQL_R_H

#include "monads.h"

class Block;
class Blocks;
class BlockString;
class BlockString1;
class BlockString2;
class FFeatures;
class GapBlock;
class InstObject;
class ListOfStraws;
class MatchedObject;
class MonadSetRelationClause;
class MQLExecEnv;
class ObjectBlock;
class SetOfMonadsWithInst;
class Sheaf;
class Topograph;

// What R_gap_block yields where no gap begins: nothing (a gap block fails)
// or a NIL entry (an optional gap matches without consuming a monad).
enum eMOKind { EMPTY_mo = 0, NIL_mo = 1 };

// The entry of the statements: the sheaf of the whole query.
Sheaf* R_topograph(MQLExecEnv* pEE, const SetOfMonads& U, const SetOfMonads& Su,
                   monad_m max_range, Topograph* pTopograph);

Sheaf* R_blocks(MQLExecEnv* pEE, const SetOfMonads& U, const SetOfMonads& Su, Blocks* pBlocks,
                bool bTopLevel, monad_m max_range);
ListOfStraws* R_block_string(MQLExecEnv* pEE, const SetOfMonads& U, const SetOfMonads& Su,
                             monad_m Sm, monad_m max_range, BlockString* pBlockString);
ListOfStraws* R_block_string2(MQLExecEnv* pEE, const SetOfMonads& U, const SetOfMonads& Su,
                              monad_m Sm, monad_m max_range, BlockString2* pBlockString2);
ListOfStraws* R_block_string2_power_block(MQLExecEnv* pEE, const SetOfMonads& U,
                                          const SetOfMonads& Su, monad_m Sm, monad_m max_range,
                                          BlockString2* pBlockString2);
ListOfStraws* R_block_string1(MQLExecEnv* pEE, const SetOfMonads& U, const SetOfMonads& Su,
                              monad_m Sm, monad_m max_range, BlockString1* pBlockString1);
ListOfStraws* R_block(MQLExecEnv* pEE, const SetOfMonads& U, const SetOfMonads& Su, monad_m Sm,
                      Block* pBlock);
// Null when the gap block does not match at Sm.
MatchedObject* R_gap_block(MQLExecEnv* pEE, const SetOfMonads& Su, monad_m Sm,
                           GapBlock* pGapBlock, eMOKind mo_kind);
// Appends one straw per object of the block that matches at Sm.
void R_object_block(MQLExecEnv* pEE, const SetOfMonads& U, const SetOfMonads& Su, monad_m Sm,
                    ObjectBlock* pObjectBlock, ListOfStraws* pResult);

// The block's object store, filled from the database on the first call
// (over `monads`, with pOverride's operation in place of the block's own
// when given) and kept by the block. A database failure throws
// OvexDBDBError.
SetOfMonadsWithInst* R_inst(MQLExecEnv* pEE, const SetOfMonads& monads,
                            ObjectBlock* pObjectBlock, const MonadSetRelationClause* pOverride);

// A substrate or universe may reach past the database's last monad (the IN
// set of a query that names a set is not cut, and a named set may lie
// anywhere). Where no object on its own monads can lie, it reads as the same
// set cut there: its LAST for such objects, its gaps, where an optional gap
// or a zero repetition may begin, the universe such objects are measured
// against. The cut never adds a monad: a gap stays a gap. `som` so cut (made
// in `cut`) when it reaches past, else `som` itself.
const SetOfMonads& R_within_database(const MQLExecEnv* pEE, const SetOfMonads& som,
                                     SetOfMonads& cut);
// `som` cut at e (made in `cut`) when it reaches past e, else `som` itself.
const SetOfMonads& R_cut_at(const SetOfMonads& som, monad_m e, SetOfMonads& cut);
// The last monad of Su so cut, into `last`; false when the cut leaves
// nothing. Found once for the substrate of the blocks being matched, not
// for every candidate.
bool R_substrate_last(const MQLExecEnv* pEE, const SetOfMonads& Su, monad_m& last);
// Whether the candidate object satisfies the constraints (null: none);
// usages of other blocks read the objects matched so far.
bool R_feature_constraints(MQLExecEnv* pEE, const InstObject& object, FFeatures* pFeatures);

#endif  // MQL_R_H
