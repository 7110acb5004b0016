// The MQL grammar: every statement, and the topographic queries after WHERE.
// lemon turns it into the table-driven parser MQLParser (see mql_parser.h);
// parseStatementText feeds it the tokens of one statement text.
//
// Values. Terminals carry the scanner's Token, owned by the parser. A
// nonterminal that stands for one token (a name, a key) carries that Token;
// flags, keyword choices and small numbers carry an int; every other
// nonterminal carries a pointer to the object it built, or null.
//
// Ownership. A rule's action owns the values it labels and must hand each on
// or free it; lemon frees the values of unlabelled symbols itself. A rule
// takes each value off the stack as it hands it on (take), within the
// new-expression of the object it goes into (whose memory is had before its
// arguments are evaluated): memory that runs out in a rule then leaves every
// value with exactly one holder, and the parse loop frees what the rule has
// not taken. A rule
// whose object class does not exist yet builds nothing: its left-hand side is
// null and its right-hand symbols stay unlabelled. To build the object, label
// the symbols, construct it, and include its header below; the symbol's
// %destructor (at the end) then frees it on a syntax error.
//
// Lists are left-recursive and chained newest first.

%name MQLParser
%token_prefix MQL_
%token_type {Token*}
%extra_argument {MQLExecEnv *pEE}
%stack_size 2000

%include {
#include <cassert>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>

#include "mql_error_text.h"
#include "mql_execution_environment.h"
#include "mql_aggregate_feature.h"
#include "mql_feature_update.h"
#include "mql_get_aggregate_features_statement.h"
#include "mql_get_features_statements.h"
#include "mql_index_statements.h"
#include "mql_max_range.h"
#include "mql_feature_assignment.h"
#include "mql_id_d.h"
#include "mql_monad_sets.h"
#include "mql_monads_statements.h"
#include "mql_object_retrieval_statements.h"
#include "mql_object_spec.h"
#include "mql_object_statements.h"
#include "mql_object_type_statements.h"
#include "mql_parser.h"
#include "mql_database_statements.h"
#include "mql_enumeration_statements.h"
#include "mql_parser_records.h"
#include "mql_quit_statement.h"
#include "mql_segment_statements.h"
#include "mql_block_string.h"
#include "mql_query.h"
#include "mql_select_statement.h"
#include "mql_select_statements.h"
#include "mql_topograph.h"
#include "mql_statement.h"
#include "mql_statement.h"
#include "mql_types.h"
#include "ovexdb.h"
#include "string_list.h"
#include "token.h"

// The classes of values that later statement kinds bring. Until a class's
// header is included here, no rule builds one.
class FeatureDeclaration;
class MQLType;
class Expression;
class FeatureUpdate;
class MQLMonadSetElement;
class MonadSetChainElement;
class ECDeclaration;
class ECUpdate;
class ID_D;
class ObjectSpec;
class ObjectSpecNoOT;
class FeatureAssignment;
class AggregateFeature;
class FeatureComparison;
class MaxRange;
class Topograph;
class Blocks;
class BlockString;
class BlockString0;
class BlockString1;
class BlockString2;
class Block;
class ObjectBlock;
class GapBlock;
class OptGapBlock;
class Power;
class UnorderedGroup;
class ObjectBlockString;
class UsingRange;
class MonadSetRelationClause;
class FFeatures;
class FTerm;
class FFactor;
class Value;
class ObjectReferenceUsage;

namespace {

template <class T, class = void>
struct IsComplete : std::false_type {};
template <class T>
struct IsComplete<T, decltype(void(sizeof(T)))> : std::true_type {};

// Frees a nonterminal's object and empties its stack entry, so that a rule
// that fails after lemon freed it cannot free it again. A class that is only
// declared above cannot have been built by any rule, so its values are all
// null.
template <class T>
void releaseValue(T*& value) {
  if constexpr (IsComplete<T>::value) {
    delete value;
  } else {
    assert(value == nullptr);
  }
  value = nullptr;
}

// Takes a value off the parser's stack: its entry then holds null. A rule
// takes each value as it hands it on, so that when memory runs out later in
// the rule the parse loop frees only what the rule has not taken
// (MQLParserFreeAfterFailure).
template <class T>
T* take(T*& slot) noexcept {
  T* value = slot;
  slot = nullptr;
  return value;
}

// A token made by a rule for a word the text left out ("all", "monads", "").
Token* newStringToken(const char* text) {
  std::unique_ptr<Token> token(newToken());
  token->pString.reset(new std::string(text));
  token->tag = kTokenTagString;
  return token.release();
}

// Hands over the string of a token and frees the token. Takes no memory, so
// that the arguments of a rule's object can take their values in any order.
std::string* takeString(Token* token) noexcept {
  std::string* text = token->pString.release();
  delete token;
  return text;
}

// The low 32 bits of a value, as a signed number. Every written integer is
// judged on its whole value first (takeBounded, takeIdD, takeMonad); a value
// refused is cut only so that its rule has something to build.
int wrapToInt32(std::int64_t value) {
  const std::uint32_t bits = static_cast<std::uint32_t>(value);
  return bits <= 0x7fffffffu ? static_cast<int>(bits)
                             : static_cast<int>(static_cast<std::int64_t>(bits) - 0x100000000LL);
}

// A list value of a rule, in the order written; the chain is taken off the
// stack and freed once the list is whole.
template <class List, class Item>
std::unique_ptr<List> takeList(ParserListNode<Item>*& chain) {
  auto list = std::make_unique<List>();
  list->appendFromParserNodes(chain);
  delete take(chain);
  return list;
}

std::unique_ptr<StringList> takeStringList(ParserListNode<std::string>*& chain) {
  return takeList<StringList>(chain);
}

std::unique_ptr<IntegerList> takeIntegerList(ParserListNode<long>*& chain) {
  return takeList<IntegerList>(chain);
}

// A comparison of a computed feature (name and parameter); frees the pair.
template <class RightHandSide>
FeatureComparison* newComputedComparison(ComputedFeatureName* name, eComparisonOp op,
                                         std::unique_ptr<RightHandSide> rhs) {
  std::unique_ptr<ComputedFeatureName> owned(name);
  auto feature = std::make_unique<std::string>(owned->featureName);
  auto parameter = std::make_unique<std::string>(owned->parameterName);
  return new FeatureComparison(feature.release(), parameter.release(), op, rhs.release());
}

int takeInteger(Token* token) {
  const int value = wrapToInt32(token->integer);
  delete token;
  return value;
}

// A rule whose values the statement cannot take refuses the statement as a
// compiler error: the first refusal speaks, and the parse loop then feeds
// nothing but the end of the text.
void refuse(MQLExecEnv* pEE, const std::string& text) {
  if (pEE->m_parseFailure != kParseOK) return;
  pEE->m_parseFailure = kParseSyntaxError;
  pEE->m_pError->append(text);
}

// A written id_d, judged on the whole value before it is cut to 32 bits; 0
// (NIL) asks for a new id_d.
int takeIdD(Token* token, MQLExecEnv* pEE) {
  const std::int64_t value = token->integer;
  if (value < 0 || value > kMaxObjectIdD) {
    refuse(pEE, "The id_d " + std::to_string(value) + " lies outside 1 to " +
                    std::to_string(kMaxObjectIdD) + ".\n");
  }
  return takeInteger(token);
}

// A written integer, judged on its whole value, minus sign included, before
// it is cut to 32 bits: outside low to high it refuses the statement, naming
// the integer as `what`.
int takeBounded(std::int64_t value, std::int64_t low, std::int64_t high, const char* what,
                MQLExecEnv* pEE) {
  if (value < low || value > high) {
    refuse(pEE, std::string("The ") + what + " " + std::to_string(value) + " lies outside " +
                    std::to_string(low) + " to " + std::to_string(high) + ".\n");
  }
  return wrapToInt32(value);
}

// The token's value, written with a minus sign or without; the token is
// freed.
std::int64_t takeWritten(Token* token, bool bNegated) {
  const std::int64_t value = token->integer;
  delete token;
  return bNegated ? -value : value;
}

// An integer value (of a feature, an enumeration constant, a comparison).
int takeSignedInteger(Token* token, bool bNegated, MQLExecEnv* pEE) {
  return takeBounded(takeWritten(token, bNegated), INT32_MIN, INT32_MAX, "integer", pEE);
}

// A count of monads: a power block's limit, a maximum range.
int takeMonadCount(Token* token, const char* what, MQLExecEnv* pEE) {
  return takeBounded(takeWritten(token, false), 0, MAX_MONAD, what, pEE);
}

// A written monad, judged on the whole value before it is cut to 32 bits.
// Below 1 is left to the checks of the clause (a star's set admits 0).
int takeMonad(Token* token, MQLExecEnv* pEE) {
  const std::int64_t value = token->integer;
  if (value > MAX_MONAD) {
    refuse(pEE, "The monad " + std::to_string(value) + " lies outside 1 to " +
                    std::to_string(MAX_MONAD) + ".\n");
  }
  return takeInteger(token);
}

// AND and OR chains of feature constraints are bounded, so that no step
// has to handle chains of any length.
template <class Chain>
void checkChainLength(MQLExecEnv* pEE, const Chain* chain, const char* joiner) {
  if (chain->getLength() == kMaxConstraintChain + 1) {
    refuse(pEE, std::string("A chain of feature constraints joined by ") + joiner +
                    " may have at most " + std::to_string(kMaxConstraintChain) + " terms.\n");
  }
}

ParserListNode<std::string>* appendName(ParserListNode<std::string>* list, Token* name) {
  ParserListNode<std::string>* node = new ParserListNode<std::string>(*name->pString, list);
  if (list != nullptr) list->m_pNext = node;
  delete name;
  return node;
}

ParserListNode<long>* appendInteger(ParserListNode<long>* list, int value) {
  ParserListNode<long>* node = new ParserListNode<long>(value, list);
  if (list != nullptr) list->m_pNext = node;
  return node;
}

}  // namespace
}

// Terminal codes follow this order; the scanner returns them. STRAY_BYTE, a
// byte that begins no token, is in no rule, so the parser rejects it.
%token KEY_GO KEY_CREATE KEY_DATABASE IDENTIFIER STRING KEY_INITIALIZE KEY_USE
       KEY_WITH KEY_KEY KEY_USING KEY_ENCODING KEY_DROP KEY_VACUUM KEY_ANALYZE
       KEY_INDEXES KEY_ON KEY_OBJECT KEY_OPEN_SQUARE_BRACKET KEY_CLOSE_SQUARE_BRACKET
       KEY_TYPE KEY_TYPES KEY_BEGIN KEY_TRANSACTION KEY_COMMIT KEY_ABORT KEY_MULTIPLE
       KEY_RANGE KEY_OBJECTS KEY_SINGLE KEY_MONAD KEY_HAVING KEY_UNIQUE KEY_FIRST
       KEY_MONADS KEY_AND KEY_LAST KEY_WITHOUT KEY_COLON KEY_SEMICOLON KEY_LIST KEY_OF
       KEY_INTEGER KEY_STRING KEY_ASCII KEY_ID_D KEY_SET KEY_INDEX KEY_IF KEY_NOT
       KEY_EXISTS KEY_FROM KEY_OPEN_BRACKET INTEGER KEY_CLOSE_BRACKET KEY_DEFAULT
       KEY_COMPUTED KEY_UPDATE KEY_REMOVE KEY_ADD KEY_INSERT KEY_DELETE KEY_GET
       KEY_CALCULATION KEY_UNION KEY_DIFFERENCE KEY_INTERSECT KEY_SELECT KEY_SETS
       KEY_ALL KEY_REPLACE KEY_COMMA KEY_EQUALS KEY_OPEN_BRACE KEY_CLOSE_BRACE
       KEY_ENUMERATION KEY_ENUM KEY_DASH KEY_NIL KEY_SEGMENT KEY_IN KEY_FOCUS KEY_MAX
       KEY_MAX_M KEY_FEATURE KEY_RETURNING KEY_FULL KEY_SHEAF KEY_FLAT KEY_WHERE
       KEY_AT KEY_AGGREGATE KEY_FEATURES KEY_MIN KEY_SUM KEY_COUNT KEY_STAR
       KEY_ENUMERATIONS KEY_CONSTANTS KEY_MIN_M KEY_ASSIGN KEY_ID_DS KEY_BY KEY_QUIT
       KEY_EXCLAMATION KEY_OR KEY_NOTEXIST KEY_NOTEXISTS KEY_AS MARK KEY_NORETRIEVE
       KEY_RETRIEVE KEY_PART_OF KEY_STARTS_IN KEY_OVERLAP KEY_UNIVERSE KEY_SUBSTRATE
       KEY_LESS_THAN KEY_GREATER_THAN KEY_NOT_EQUAL KEY_LESS_THAN_OR_EQUAL
       KEY_GREATER_THAN_OR_EQUAL KEY_TILDE KEY_NOT_TILDE KEY_HAS KEY_DOT
       KEY_UNORDERED_GROUP KEY_OPT_GAP KEY_GAP KEY_POWER KEY_BETWEEN
       STRAY_BYTE.

// Every token handed to the parser is the parser's (the end of the text,
// code 0, stays with the caller).
%token_destructor { (void)pEE; delete $$; $$ = nullptr; }

// Only the first error of a statement speaks: lemon keeps quiet until three
// tokens have been shifted, and the parse loop feeds nothing after an error
// but the end of the text. After a stack overflow, or a rule's refusal,
// nothing more is said.
%syntax_error {
  (void)yymajor;
  if (pEE->m_parseFailure == kParseOK) {
    pEE->m_parseFailure = kParseSyntaxError;
    pEE->m_pError->append("syntax error near " +
                          (TOKEN != nullptr ? describeToken(*TOKEN) : std::string("<<EOF>>")) +
                          "\n");
  }
}
%parse_failure {
  if (pEE->m_parseFailure != kParseStackOverflow) pEE->m_parseFailure = kParseSyntaxError;
}
// lemon has emptied the stack. The token it could not push is still the
// caller's (parseStatementText frees it).
%stack_overflow {
  pEE->m_pError->append("stack overflow. Bailing out...\n");
  pEE->m_parseFailure = kParseStackOverflow;
}

//////////////////////////////////////////////////////////////////////////////
// Statement frame

statement ::= statement_by_itself(S) KEY_GO. { pEE->m_pStatement = take(S); }

statement_by_itself(A) ::= create_database_statement(S). { A = take(S); }
statement_by_itself(A) ::= initialize_database_statement(S). { A = take(S); }
statement_by_itself(A) ::= use_statement(S). { A = take(S); }
statement_by_itself(A) ::= drop_database_statement(S). { A = take(S); }
statement_by_itself(A) ::= vacuum_database_statement(S). { A = take(S); }
statement_by_itself(A) ::= create_object_type_statement(S). { A = take(S); }
statement_by_itself(A) ::= update_object_type_statement(S). { A = take(S); }
statement_by_itself(A) ::= drop_object_type_statement(S). { A = take(S); }
statement_by_itself(A) ::= insert_monads_statement(S). { A = take(S); }
statement_by_itself(A) ::= delete_monads_statement(S). { A = take(S); }
statement_by_itself(A) ::= get_monads_statement(S). { A = take(S); }
statement_by_itself(A) ::= monad_set_calculation_statement(S). { A = take(S); }
statement_by_itself(A) ::= create_enumeration_statement(S). { A = take(S); }
statement_by_itself(A) ::= update_enumeration_statement(S). { A = take(S); }
statement_by_itself(A) ::= drop_enumeration_statement(S). { A = take(S); }
statement_by_itself(A) ::= create_segment_statement(S). { A = take(S); }
statement_by_itself(A) ::= select_statement(S). { A = take(S); }
statement_by_itself(A) ::= select_objects_at_statement(S). { A = take(S); }
statement_by_itself(A) ::= select_objects_having_monads_in_statement(S). { A = take(S); }
statement_by_itself(A) ::= get_aggregate_features_statement(S). { A = take(S); }
statement_by_itself(A) ::= get_objects_having_monads_in_statement(S). { A = take(S); }
statement_by_itself(A) ::= get_set_from_feature_statement(S). { A = take(S); }
statement_by_itself(A) ::= select_object_types_statement(S). { A = take(S); }
statement_by_itself(A) ::= select_features_statement(S). { A = take(S); }
statement_by_itself(A) ::= select_enumerations_statement(S). { A = take(S); }
statement_by_itself(A) ::= select_enumeration_constants_statement(S). { A = take(S); }
statement_by_itself(A) ::= select_object_types_which_use_enum_statement(S). { A = take(S); }
statement_by_itself(A) ::= select_min_m_statement(S). { A = take(S); }
statement_by_itself(A) ::= select_max_m_statement(S). { A = take(S); }
statement_by_itself(A) ::= create_object_from_monads_statement(S). { A = take(S); }
statement_by_itself(A) ::= create_object_from_id_ds_statement(S). { A = take(S); }
statement_by_itself(A) ::= update_objects_by_monads_statement(S). { A = take(S); }
statement_by_itself(A) ::= update_objects_by_id_ds_statement(S). { A = take(S); }
statement_by_itself(A) ::= delete_objects_by_monads_statement(S). { A = take(S); }
statement_by_itself(A) ::= delete_objects_by_id_ds_statement(S). { A = take(S); }
statement_by_itself(A) ::= get_features_statement(S). { A = take(S); }
statement_by_itself(A) ::= quit_statement(S). { A = take(S); }
statement_by_itself(A) ::= create_indexes_statement(S). { A = take(S); }
statement_by_itself(A) ::= drop_indexes_statement(S). { A = take(S); }
statement_by_itself(A) ::= begin_transaction_statement(S). { A = take(S); }
statement_by_itself(A) ::= commit_transaction_statement(S). { A = take(S); }
statement_by_itself(A) ::= abort_transaction_statement(S). { A = take(S); }
statement_by_itself(A) ::= select_monad_sets_statement(S). { A = take(S); }
statement_by_itself(A) ::= get_monad_sets_statement(S). { A = take(S); }
statement_by_itself(A) ::= create_monad_set_statement(S). { A = take(S); }
statement_by_itself(A) ::= update_monad_set_statement(S). { A = take(S); }
statement_by_itself(A) ::= drop_monad_set_statement(S). { A = take(S); }
statement_by_itself(A) ::= create_objects_statement(S). { A = take(S); }

//////////////////////////////////////////////////////////////////////////////
// Database statements

create_database_statement(A) ::= KEY_CREATE KEY_DATABASE database_name(N)
    opt_WITH_KEY(K) opt_USING_ENCODING(E). {
  A = new CreateDatabaseStatement(pEE, takeString(take(N)), takeString(take(K)), takeString(take(E)));
}
database_name(A) ::= IDENTIFIER(T). { A = T; }
database_name(A) ::= STRING(T). { A = T; }
initialize_database_statement(A) ::= KEY_INITIALIZE KEY_DATABASE database_name(N)
    opt_WITH_KEY(K). { A = new InitializeDatabaseStatement(pEE, takeString(take(N)), takeString(take(K))); }
use_statement(A) ::= KEY_USE opt_DATABASE database_name(N) opt_WITH_KEY(K). {
  A = new UseStatement(pEE, takeString(take(N)), takeString(take(K)));
}
opt_WITH_KEY(A) ::= KEY_WITH KEY_KEY STRING(T). { A = T; }
opt_WITH_KEY(A) ::= . { A = newStringToken(""); }
opt_USING_ENCODING(A) ::= KEY_USING KEY_ENCODING STRING(T). { A = T; }
opt_USING_ENCODING(A) ::= . { A = newStringToken(""); }
opt_DATABASE(A) ::= KEY_DATABASE. { A = 0; }
opt_DATABASE(A) ::= . { A = 0; }
drop_database_statement(A) ::= KEY_DROP KEY_DATABASE database_name(N). {
  A = new DropDatabaseStatement(pEE, takeString(take(N)));
}
vacuum_database_statement(A) ::= KEY_VACUUM opt_DATABASE opt_ANALYZE(F). {
  A = new VacuumDatabaseStatement(pEE, F != 0);
}
opt_ANALYZE(A) ::= . { A = 0; }
opt_ANALYZE(A) ::= KEY_ANALYZE. { A = 1; }

//////////////////////////////////////////////////////////////////////////////
// Indexes

create_indexes_statement(A) ::= KEY_CREATE KEY_INDEXES on_object_type(T). {
  std::unique_ptr<std::string> name(takeString(take(T)));
  A = new CreateIndexesStatement(pEE, *name);
}
drop_indexes_statement(A) ::= KEY_DROP KEY_INDEXES on_object_type(T). {
  std::unique_ptr<std::string> name(takeString(take(T)));
  A = new DropIndexesStatement(pEE, *name);
}
on_object_type(A) ::= KEY_ON KEY_OBJECT choice_type_types KEY_OPEN_SQUARE_BRACKET
    choice_object_type_or_all(T) KEY_CLOSE_SQUARE_BRACKET. { A = take(T); }
choice_type_types(A) ::= KEY_TYPE. { A = 0; }
choice_type_types(A) ::= KEY_TYPES. { A = 0; }

//////////////////////////////////////////////////////////////////////////////
// Transactions

begin_transaction_statement(A) ::= KEY_BEGIN KEY_TRANSACTION. {
  A = new BeginTransactionStatement(pEE);
}
commit_transaction_statement(A) ::= KEY_COMMIT KEY_TRANSACTION. {
  A = new CommitTransactionStatement(pEE);
}
abort_transaction_statement(A) ::= KEY_ABORT KEY_TRANSACTION. {
  A = new AbortTransactionStatement(pEE);
}

//////////////////////////////////////////////////////////////////////////////
// Object types and feature declarations

create_object_type_statement(A) ::= KEY_CREATE opt_OBJECT KEY_TYPE opt_if_not_exists(E)
    opt_range_type(R) opt_monad_uniqueness_type(U) KEY_OPEN_SQUARE_BRACKET object_type_name(N)
    opt_feature_declaration_list(D) KEY_CLOSE_SQUARE_BRACKET. {
  A = new CreateObjectTypeStatement(pEE, takeString(take(N)), static_cast<eObjectRangeType>(R),
                                    static_cast<eMonadUniquenessType>(U), take(D), E != 0);
}
opt_range_type(A) ::= . { A = 0; }
opt_range_type(A) ::= KEY_WITH KEY_MULTIPLE KEY_RANGE KEY_OBJECTS. { A = 0; }
opt_range_type(A) ::= KEY_WITH KEY_SINGLE KEY_RANGE KEY_OBJECTS. { A = 1; }
opt_range_type(A) ::= KEY_WITH KEY_SINGLE KEY_MONAD KEY_OBJECTS. { A = 2; }
opt_monad_uniqueness_type(A) ::= . { A = 3; }
opt_monad_uniqueness_type(A) ::= KEY_HAVING KEY_UNIQUE KEY_FIRST KEY_MONADS. { A = 0; }
opt_monad_uniqueness_type(A) ::= KEY_HAVING KEY_UNIQUE KEY_FIRST KEY_AND KEY_LAST
    KEY_MONADS. { A = 1; }
opt_monad_uniqueness_type(A) ::= KEY_WITHOUT KEY_UNIQUE KEY_MONADS. { A = 3; }
opt_OBJECT(A) ::= KEY_OBJECT. { A = 0; }
opt_OBJECT(A) ::= . { A = 0; }
object_type_name(A) ::= IDENTIFIER(T). { A = T; }
opt_feature_declaration_list(A) ::= feature_declaration_list(L). { A = take(L); }
opt_feature_declaration_list(A) ::= . { A = nullptr; }
feature_declaration_list(A) ::= feature_declaration(D). { A = take(D); }
feature_declaration_list(A) ::= feature_declaration_list(L) feature_declaration(D). {
  D->setNext(take(L));
  A = take(D);
}
feature_declaration(A) ::= feature_name(N) KEY_COLON feature_type(T) default_specification(D)
    opt_computed(C) KEY_SEMICOLON. {
  A = new FeatureDeclaration(takeString(take(N)), take(T), take(D), C != 0, nullptr);
}
feature_declaration(A) ::= feature_name(N) KEY_COLON KEY_LIST KEY_OF list_feature_type(T)
    KEY_SEMICOLON. {
  auto none = std::make_unique<Expression>();
  A = new FeatureDeclaration(takeString(take(N)), take(T), none.release(), false, nullptr);
}
feature_type(A) ::= KEY_INTEGER opt_with_index(I). { A = new MQLType(kInteger, I != 0); }
feature_type(A) ::= KEY_STRING opt_string_length opt_from_set(F) opt_with_index(I). {
  A = new MQLType(kString, F != 0, I != 0);
}
feature_type(A) ::= KEY_ASCII opt_string_length opt_from_set(F) opt_with_index(I). {
  A = new MQLType(kASCII, F != 0, I != 0);
}
feature_type(A) ::= KEY_ID_D opt_with_index(I). { A = new MQLType(kID_D, I != 0); }
feature_type(A) ::= IDENTIFIER(T) opt_with_index(I). {
  A = new MQLType(takeString(T), false, I != 0);
}
feature_type(A) ::= KEY_SET KEY_OF KEY_MONADS. { A = new MQLType(kWithMultipleRangeObjects); }
feature_type(A) ::= KEY_SINGLE KEY_MONAD KEY_SET KEY_OF KEY_MONADS. {
  A = new MQLType(kWithSingleMonadObjects);
}
feature_type(A) ::= KEY_SINGLE KEY_RANGE KEY_SET KEY_OF KEY_MONADS. {
  A = new MQLType(kWithSingleRangeObjects);
}
feature_type(A) ::= KEY_MULTIPLE KEY_RANGE KEY_SET KEY_OF KEY_MONADS. {
  A = new MQLType(kWithMultipleRangeObjects);
}
list_feature_type(A) ::= KEY_INTEGER. { A = new MQLType(kListOfInteger); }
list_feature_type(A) ::= KEY_ID_D. { A = new MQLType(kListOfID_D); }
list_feature_type(A) ::= IDENTIFIER(T). { A = new MQLType(takeString(T), true, false); }
opt_with_index(A) ::= KEY_WITH KEY_INDEX. { A = 1; }
opt_with_index(A) ::= KEY_WITHOUT KEY_INDEX. { A = 0; }
opt_with_index(A) ::= . { A = 0; }
opt_if_not_exists(A) ::= KEY_IF KEY_NOT KEY_EXISTS. { A = 1; }
opt_if_not_exists(A) ::= . { A = 0; }
opt_from_set(A) ::= KEY_FROM KEY_SET. { A = 1; }
opt_from_set(A) ::= . { A = 0; }
// A length is accepted and has no effect.
opt_string_length(A) ::= . { A = 0; }
opt_string_length(A) ::= KEY_OPEN_BRACKET INTEGER KEY_CLOSE_BRACKET. { A = 0; }
default_specification(A) ::= KEY_DEFAULT expression(E). { A = take(E); }
default_specification(A) ::= . { A = nullptr; }
opt_computed(A) ::= KEY_COMPUTED. { A = 1; }
opt_computed(A) ::= . { A = 0; }
update_object_type_statement(A) ::= KEY_UPDATE opt_OBJECT KEY_TYPE KEY_OPEN_SQUARE_BRACKET
    object_type_name(N) feature_update_list(L) KEY_CLOSE_SQUARE_BRACKET. {
  A = new UpdateObjectTypeStatement(pEE, takeString(take(N)), take(L));
}
feature_update_list(A) ::= feature_update(U). { A = take(U); }
feature_update_list(A) ::= feature_update_list(L) feature_update(U). {
  U->setNext(take(L));
  A = take(U);
}
feature_update(A) ::= opt_ADD feature_declaration(D). { A = new FeatureUpdate(take(D), nullptr); }
feature_update(A) ::= KEY_REMOVE feature_name(N) KEY_SEMICOLON. {
  A = new FeatureUpdate(takeString(take(N)), nullptr);
}
opt_ADD(A) ::= KEY_ADD. { A = 0; }
opt_ADD(A) ::= . { A = 0; }
drop_object_type_statement(A) ::= KEY_DROP opt_OBJECT KEY_TYPE KEY_OPEN_SQUARE_BRACKET
    object_type_name(N) KEY_CLOSE_SQUARE_BRACKET. {
  A = new DropObjectTypeStatement(pEE, takeString(take(N)));
}

//////////////////////////////////////////////////////////////////////////////
// Monads and monad sets

insert_monads_statement(A) ::= KEY_INSERT monad_specification(M). {
  A = new InsertMonadsStatement(pEE, take(M));
}
delete_monads_statement(A) ::= KEY_DELETE monad_specification(M). {
  A = new DeleteMonadsStatement(pEE, take(M));
}
get_monads_statement(A) ::= KEY_GET KEY_MONADS KEY_FROM choice_number_OBJECTS KEY_WITH
    id_ds_specification(L) KEY_OPEN_SQUARE_BRACKET object_type_name(N)
    KEY_CLOSE_SQUARE_BRACKET. { A = new GetMonadsStatement(pEE, take(L), takeString(take(N))); }
monad_set_calculation_statement(A) ::= KEY_MONAD KEY_SET KEY_CALCULATION
    monad_set_chain(C). { A = new MonadSetCalculationStatement(pEE, take(C)); }
monad_set_chain(A) ::= monad_set(S). { A = new MonadSetChainElement(take(S), kSONone, nullptr); }
monad_set_chain(A) ::= monad_set_chain(C) monad_set_operator(O) monad_set(S). {
  A = new MonadSetChainElement(take(S), static_cast<eSetOperation>(O), take(C));
}
monad_set_operator(A) ::= KEY_UNION. { A = 0; }
monad_set_operator(A) ::= KEY_DIFFERENCE. { A = 2; }
monad_set_operator(A) ::= KEY_INTERSECT. { A = 1; }
select_monad_sets_statement(A) ::= KEY_SELECT KEY_MONAD KEY_SETS. {
  A = new SelectMonadSetsStatement(pEE);
}
get_monad_sets_statement(A) ::= KEY_GET KEY_MONAD choice_number_SET
    monad_set_name_list(L). {
  std::unique_ptr<StringList> names = takeStringList(L);
  A = new GetMonadSetsStatement(pEE, names.release(), false);
}
get_monad_sets_statement(A) ::= KEY_GET KEY_MONAD choice_number_SET KEY_ALL. {
  A = new GetMonadSetsStatement(pEE, nullptr, true);
}
choice_number_SET(A) ::= KEY_SETS. { A = 0; }
choice_number_SET(A) ::= KEY_SET. { A = 0; }
create_monad_set_statement(A) ::= KEY_CREATE KEY_MONAD KEY_SET monad_set_name(N) KEY_WITH
    monad_specification(M). { A = new CreateMonadSetStatement(pEE, takeString(take(N)), take(M)); }
update_monad_set_statement(A) ::= KEY_UPDATE KEY_MONAD KEY_SET monad_set_name(N)
    monad_set_operator(O) monad_set_name(S). {
  A = new UpdateMonadSetStatement(pEE, takeString(take(N)), O, takeString(take(S)), nullptr);
}
update_monad_set_statement(A) ::= KEY_UPDATE KEY_MONAD KEY_SET monad_set_name(N) KEY_REPLACE
    monad_set_name(S). {
  A = new UpdateMonadSetStatement(pEE, takeString(take(N)), kSOReplace, takeString(take(S)),
                                  nullptr);
}
update_monad_set_statement(A) ::= KEY_UPDATE KEY_MONAD KEY_SET monad_set_name(N)
    monad_set_operator(O) monad_set(M). {
  A = new UpdateMonadSetStatement(pEE, takeString(take(N)), O, nullptr, take(M));
}
update_monad_set_statement(A) ::= KEY_UPDATE KEY_MONAD KEY_SET monad_set_name(N) KEY_REPLACE
    monad_set(M). { A = new UpdateMonadSetStatement(pEE, takeString(take(N)), kSOReplace, nullptr, take(M)); }
drop_monad_set_statement(A) ::= KEY_DROP KEY_MONAD KEY_SET monad_set_name(N). {
  A = new DropMonadSetStatement(pEE, takeString(take(N)));
}
monad_set_name(A) ::= IDENTIFIER(T). { A = T; }
monad_set_name_list(A) ::= monad_set_name(N). { A = appendName(nullptr, N); }
monad_set_name_list(A) ::= monad_set_name_list(L) KEY_COMMA monad_set_name(N). {
  A = appendName(L, N);
}

//////////////////////////////////////////////////////////////////////////////
// Enumerations and integers

create_enumeration_statement(A) ::= KEY_CREATE choice_ENUM_ERATION enumeration_name(N)
    KEY_EQUALS KEY_OPEN_BRACE ec_declaration_list(L) KEY_CLOSE_BRACE. {
  A = new CreateEnumerationStatement(pEE, takeString(take(N)), take(L));
}
choice_ENUM_ERATION(A) ::= KEY_ENUMERATION. { A = 0; }
choice_ENUM_ERATION(A) ::= KEY_ENUM. { A = 0; }
enumeration_name(A) ::= IDENTIFIER(T). { A = T; }
ec_declaration_list(A) ::= ec_declaration(D). { A = take(D); }
ec_declaration_list(A) ::= ec_declaration_list(L) KEY_COMMA ec_declaration(D). {
  D->m_next = take(L);
  A = take(D);
}
ec_declaration(A) ::= opt_DEFAULT(F) ec_name(N) opt_ec_initialization(V). {
  A = new ECDeclaration(F != 0, takeString(take(N)), take(V), nullptr);
}
opt_DEFAULT(A) ::= KEY_DEFAULT. { A = 1; }
opt_DEFAULT(A) ::= . { A = 0; }
ec_name(A) ::= IDENTIFIER(T). { A = T; }
opt_ec_initialization(A) ::= ec_initialization(V). { A = new int(V); }
opt_ec_initialization(A) ::= . { A = nullptr; }
update_enumeration_statement(A) ::= KEY_UPDATE choice_ENUM_ERATION enumeration_name(N)
    KEY_EQUALS KEY_OPEN_BRACE ec_update_list(L) KEY_CLOSE_BRACE. {
  A = new UpdateEnumerationStatement(pEE, takeString(take(N)), take(L));
}
ec_update_list(A) ::= ec_update(U). { A = take(U); }
ec_update_list(A) ::= ec_update_list(L) KEY_COMMA ec_update(U). {
  U->m_next = take(L);
  A = take(U);
}
ec_update(A) ::= opt_ADD opt_DEFAULT(F) ec_name(N) ec_initialization(V). {
  A = new ECUpdate(F != 0, takeString(take(N)), V, ECUpdate::kAdd, nullptr);
}
ec_update(A) ::= KEY_UPDATE opt_DEFAULT(F) ec_name(N) ec_initialization(V). {
  A = new ECUpdate(F != 0, takeString(take(N)), V, ECUpdate::kUpdate, nullptr);
}
ec_update(A) ::= KEY_REMOVE ec_name(N). {
  A = new ECUpdate(false, takeString(take(N)), 0, ECUpdate::kRemove, nullptr);
}
ec_initialization(A) ::= KEY_EQUALS signed_integer(V). { A = V; }
signed_integer(A) ::= INTEGER(T). { A = takeSignedInteger(T, false, pEE); }
signed_integer(A) ::= KEY_DASH INTEGER(T). { A = takeSignedInteger(T, true, pEE); }
signed_integer(A) ::= KEY_NIL. { A = 0; }
unsigned_integer(A) ::= INTEGER(T). {
  A = takeBounded(takeWritten(T, false), 0, INT32_MAX, "RANGE number", pEE);
}
drop_enumeration_statement(A) ::= KEY_DROP choice_ENUM_ERATION enumeration_name(N). {
  A = new DropEnumerationStatement(pEE, takeString(take(N)));
}

//////////////////////////////////////////////////////////////////////////////
// Segments

create_segment_statement(A) ::= KEY_CREATE KEY_SEGMENT segment_name(N) KEY_RANGE KEY_EQUALS
    segment_range(R). { A = new CreateSegmentStatement(pEE, takeString(take(N)), take(R)); }
segment_name(A) ::= IDENTIFIER(T). { A = T; }
segment_range(A) ::= INTEGER(F) KEY_DASH INTEGER(L). {
  const int first = takeMonad(F, pEE);
  A = new MQLMonadSetElement(first, takeMonad(L, pEE), nullptr, true);
}

//////////////////////////////////////////////////////////////////////////////
// SELECT with a topographic query

select_statement(A) ::= select_clause(K) in_clause(I) with_max_range_clause(M)
    returning_clause(R) where_clause(W). {
  A = new SelectStatement(pEE, K, take(I), take(M), take(R), take(W));
}
select_statement(A) ::= select_clause(K) KEY_IN IDENTIFIER(N) with_max_range_clause(M)
    returning_clause(R) where_clause(W). {
  A = new SelectStatement(pEE, K, takeString(N), take(M), take(R), take(W));
}
select_clause(A) ::= KEY_SELECT focus_specification(F) opt_OBJECTS. { A = F; }
focus_specification(A) ::= KEY_FOCUS. { A = 0; }
focus_specification(A) ::= KEY_ALL. { A = 1; }
opt_OBJECTS(A) ::= KEY_OBJECTS. { A = 0; }
opt_OBJECTS(A) ::= . { A = 0; }
in_clause(A) ::= KEY_IN in_specification(S). { A = take(S); }
in_clause(A) ::= . { A = new MQLMonadSetElement(1, MAX_MONAD, nullptr, true); }
in_specification(A) ::= monad_set(S). { A = take(S); }
in_specification(A) ::= KEY_ALL. { A = new MQLMonadSetElement(1, MAX_MONAD, nullptr, true); }
// The head of a literal owns the rest of it at every step, so a literal
// left on the stack by a syntax error is freed whole.
monad_set(A) ::= KEY_OPEN_BRACE monad_set_element_list(L) KEY_CLOSE_BRACE. { A = take(L); }
monad_set_element_list(A) ::= monad_set_element(E). { A = take(E); }
monad_set_element_list(A) ::= monad_set_element_list(L) KEY_COMMA monad_set_element(E). {
  L->setOwnsRest(false);
  E->setNext(take(L));
  A = take(E);
}
monad_set_element(A) ::= INTEGER(T). {
  A = new MQLMonadSetElement(takeMonad(T, pEE), nullptr, true);
}
monad_set_element(A) ::= INTEGER(F) KEY_DASH INTEGER(L). {
  const int first = takeMonad(F, pEE);
  A = new MQLMonadSetElement(first, takeMonad(L, pEE), nullptr, true);
}
monad_set_element(A) ::= INTEGER(F) KEY_DASH. {
  A = new MQLMonadSetElement(takeMonad(F, pEE), MAX_MONAD, nullptr, true);
}
with_max_range_clause(A) ::= . { A = new MaxRange(MAX_MONAD); }
with_max_range_clause(A) ::= KEY_WITH KEY_MAX KEY_RANGE KEY_MAX_M KEY_MONADS. {
  A = new MaxRange(MAX_MONAD);
}
with_max_range_clause(A) ::= KEY_WITH KEY_MAX KEY_RANGE INTEGER(T) KEY_MONADS. {
  A = new MaxRange(takeMonadCount(T, "maximum range", pEE));
}
with_max_range_clause(A) ::= KEY_WITH KEY_MAX KEY_RANGE KEY_FEATURE feature_name(F) KEY_FROM
    KEY_OPEN_SQUARE_BRACKET object_type_name(N) KEY_CLOSE_SQUARE_BRACKET. {
  A = new MaxRange(takeString(take(N)), takeString(take(F)));
}
returning_clause(A) ::= . { A = new ReturningClause(); }
returning_clause(A) ::= KEY_RETURNING KEY_FULL KEY_SHEAF. { A = new ReturningClause(); }
returning_clause(A) ::= KEY_RETURNING KEY_FLAT KEY_SHEAF. {
  auto clause = std::make_unique<ReturningClause>();
  clause->sheafKind = 1;
  clause->objectTypeNames.reset(new StringList());
  A = clause.release();
}
returning_clause(A) ::= KEY_RETURNING KEY_FLAT KEY_SHEAF KEY_ON object_type_name_list(L). {
  auto clause = std::make_unique<ReturningClause>();
  clause->sheafKind = 1;
  clause->objectTypeNames = takeStringList(L);
  A = clause.release();
}
object_type_name_list(A) ::= object_type_name(N). { A = appendName(nullptr, N); }
object_type_name_list(A) ::= object_type_name_list(L) KEY_COMMA object_type_name(N). {
  A = appendName(L, N);
}
where_clause(A) ::= KEY_WHERE mql_query(Q). { A = take(Q); }

//////////////////////////////////////////////////////////////////////////////
// SELECT OBJECTS AT and SELECT OBJECTS HAVING MONADS IN

select_objects_at_statement(A) ::= KEY_SELECT opt_OBJECTS KEY_AT single_monad_specification(M)
    KEY_OPEN_SQUARE_BRACKET object_type_name(N) KEY_CLOSE_SQUARE_BRACKET. {
  A = new SelectObjectsAtStatement(pEE, M, takeString(take(N)));
}
single_monad_specification(A) ::= KEY_MONAD KEY_EQUALS INTEGER(T). { A = takeMonad(T, pEE); }
select_objects_having_monads_in_statement(A) ::= KEY_SELECT KEY_OBJECTS KEY_HAVING
    KEY_MONADS KEY_IN monad_set(S) KEY_OPEN_SQUARE_BRACKET object_type_to_find(T)
    KEY_CLOSE_SQUARE_BRACKET. {
  std::unique_ptr<std::string> name(takeString(take(T)));
  A = new SelectObjectsHavingMonadsInStatement(pEE, take(S), *name);
}
object_type_to_find(A) ::= choice_object_type_or_all(T). { A = take(T); }
choice_object_type_or_all(A) ::= object_type_name(T). { A = take(T); }
choice_object_type_or_all(A) ::= KEY_ALL. { A = newStringToken("all"); }

//////////////////////////////////////////////////////////////////////////////
// GET AGGREGATE FEATURES

get_aggregate_features_statement(A) ::= KEY_GET KEY_AGGREGATE KEY_FEATURES
    aggregate_feature_list(L) KEY_FROM KEY_OBJECTS in_clause(S) using_monad_feature(U)
    KEY_OPEN_SQUARE_BRACKET object_type_name(N) feature_constraints(F)
    KEY_CLOSE_SQUARE_BRACKET. {
  A = new GetAggregateFeaturesStatement(pEE, take(L), take(S), takeString(take(U)),
                                        takeString(take(N)), take(F));
}
aggregate_feature_list(A) ::= aggregate_feature(F). { A = take(F); }
aggregate_feature_list(A) ::= aggregate_feature_list(L) KEY_COMMA aggregate_feature(F). {
  F->setNext(take(L));
  A = take(F);
}
aggregate_feature(A) ::= KEY_MIN KEY_OPEN_BRACKET feature_name(F) KEY_CLOSE_BRACKET. {
  A = new AggregateFeature(kAggrMin, takeString(take(F)));
}
aggregate_feature(A) ::= KEY_MAX KEY_OPEN_BRACKET feature_name(F) KEY_CLOSE_BRACKET. {
  A = new AggregateFeature(kAggrMax, takeString(take(F)));
}
aggregate_feature(A) ::= KEY_SUM KEY_OPEN_BRACKET feature_name(F) KEY_CLOSE_BRACKET. {
  A = new AggregateFeature(kAggrSum, takeString(take(F)));
}
aggregate_feature(A) ::= KEY_COUNT KEY_OPEN_BRACKET KEY_STAR KEY_CLOSE_BRACKET. {
  A = new AggregateFeature(kAggrCountAll);
}
aggregate_feature(A) ::= KEY_COUNT KEY_OPEN_BRACKET aggregate_feature_comparison(C)
    KEY_CLOSE_BRACKET. { A = new AggregateFeature(kAggrCountFeatureComparison, take(C)); }
aggregate_feature_comparison(A) ::= feature_name(F) comparison_operator(O) value(V). {
  A = new FeatureComparison(takeString(take(F)), nullptr, static_cast<eComparisonOp>(O), take(V));
}
aggregate_feature_comparison(A) ::= feature_name(F) comparison_operator(O) KEY_OPEN_BRACKET
    list_of_identifier(L) KEY_CLOSE_BRACKET. {
  std::unique_ptr<StringList> list = takeStringList(L);
  A = new FeatureComparison(takeString(take(F)), nullptr, static_cast<eComparisonOp>(O),
                            list.release());
}
aggregate_feature_comparison(A) ::= feature_name(F) comparison_operator(O) KEY_OPEN_BRACKET
    list_of_integer(L) KEY_CLOSE_BRACKET. {
  std::unique_ptr<IntegerList> list = takeIntegerList(L);
  A = new FeatureComparison(takeString(take(F)), nullptr, static_cast<eComparisonOp>(O),
                            list.release());
}

//////////////////////////////////////////////////////////////////////////////
// GET OBJECTS HAVING MONADS IN

get_objects_having_monads_in_statement(A) ::= KEY_GET KEY_OBJECTS KEY_HAVING KEY_MONADS
    KEY_IN in_specification(S) using_monad_feature(U) KEY_OPEN_SQUARE_BRACKET
    object_type_name(N) KEY_CLOSE_SQUARE_BRACKET. {
  A = new GetObjectsHavingMonadsInStatement(pEE, take(S), takeString(take(N)),
                                            takeString(take(U)));
}
get_objects_having_monads_in_statement(A) ::= KEY_GET KEY_OBJECTS KEY_HAVING KEY_MONADS
    KEY_IN in_specification(S) using_monad_feature(U) KEY_OPEN_SQUARE_BRACKET
    object_type_name(N) KEY_GET KEY_ALL KEY_CLOSE_SQUARE_BRACKET. {
  A = new GetObjectsHavingMonadsInStatement(pEE, take(S), takeString(take(N)),
                                            takeString(take(U)), true);
}
get_objects_having_monads_in_statement(A) ::= KEY_GET KEY_OBJECTS KEY_HAVING KEY_MONADS
    KEY_IN in_specification(S) using_monad_feature(U) KEY_OPEN_SQUARE_BRACKET
    object_type_name(N) KEY_GET feature_list(L) KEY_CLOSE_SQUARE_BRACKET. {
  A = new GetObjectsHavingMonadsInStatement(pEE, take(S), takeString(take(N)),
                                            takeString(take(U)), take(L));
}
using_monad_feature(A) ::= KEY_USING KEY_MONAD KEY_FEATURE IDENTIFIER(T). { A = T; }
using_monad_feature(A) ::= KEY_USING KEY_MONAD KEY_FEATURE KEY_MONADS. {
  A = newStringToken("monads");
}
using_monad_feature(A) ::= . { A = newStringToken("monads"); }

//////////////////////////////////////////////////////////////////////////////
// Catalogue queries

select_object_types_statement(A) ::= KEY_SELECT opt_OBJECT KEY_TYPES. {
  A = new SelectObjectTypesStatement(pEE);
}
select_features_statement(A) ::= KEY_SELECT KEY_FEATURES KEY_FROM opt_OBJECTYPE
    KEY_OPEN_SQUARE_BRACKET object_type_name(N) KEY_CLOSE_SQUARE_BRACKET. {
  A = new SelectFeaturesStatement(pEE, takeString(take(N)));
}
get_set_from_feature_statement(A) ::= KEY_GET KEY_SET KEY_FROM KEY_FEATURE feature_name(F)
    KEY_OPEN_SQUARE_BRACKET object_type_name(N) KEY_CLOSE_SQUARE_BRACKET. {
  A = new GetSetFromFeatureStatement(pEE, takeString(take(N)), takeString(take(F)));
}
opt_OBJECTYPE(A) ::= KEY_OBJECT KEY_TYPE. { A = 0; }
opt_OBJECTYPE(A) ::= KEY_TYPE. { A = 0; }
opt_OBJECTYPE(A) ::= . { A = 0; }
select_enumerations_statement(A) ::= KEY_SELECT KEY_ENUMERATIONS. {
  A = new SelectEnumerationsStatement(pEE);
}
select_enumeration_constants_statement(A) ::= KEY_SELECT choice_ENUM_ERATION KEY_CONSTANTS
    KEY_FROM opt_ENUM_ERATION enumeration_name(N). {
  A = new SelectEnumerationConstantsStatement(pEE, takeString(take(N)));
}
opt_ENUM_ERATION(A) ::= KEY_ENUM. { A = 0; }
opt_ENUM_ERATION(A) ::= KEY_ENUMERATION. { A = 0; }
opt_ENUM_ERATION(A) ::= . { A = 0; }
select_object_types_which_use_enum_statement(A) ::= KEY_SELECT opt_OBJECT KEY_TYPES
    KEY_USING choice_ENUM_ERATION enumeration_name(N). {
  A = new SelectObjectTypesUsingEnumerationStatement(pEE, takeString(take(N)));
}
select_min_m_statement(A) ::= KEY_SELECT KEY_MIN_M. { A = new SelectMinMStatement(pEE); }
select_max_m_statement(A) ::= KEY_SELECT KEY_MAX_M. { A = new SelectMaxMStatement(pEE); }

//////////////////////////////////////////////////////////////////////////////
// Objects: create, update, delete

create_object_from_monads_statement(A) ::= KEY_CREATE KEY_OBJECT KEY_FROM
    monad_specification(M) with_id_d_specification(I) object_creation_specification(S). {
  A = new CreateObjectFromMonadsStatement(pEE, std::unique_ptr<MQLMonadSetElement>(take(M)), I,
                                              take(S));
}
monad_specification(A) ::= KEY_MONADS KEY_EQUALS monad_set(S). { A = take(S); }
with_id_d_specification(A) ::= KEY_WITH KEY_ID_D KEY_EQUALS id_d_const(V). { A = V; }
with_id_d_specification(A) ::= . { A = 0; }
id_d_const(A) ::= INTEGER(T). { A = takeIdD(T, pEE); }
id_d_const(A) ::= KEY_NIL. { A = 0; }
object_creation_specification(A) ::= KEY_OPEN_SQUARE_BRACKET object_type_name(N)
    opt_list_of_feature_assignments(L) KEY_CLOSE_SQUARE_BRACKET. {
  A = new ObjectSpec(takeString(take(N)), take(L));
}
opt_list_of_feature_assignments(A) ::= list_of_feature_assignments(L). { A = take(L); }
opt_list_of_feature_assignments(A) ::= . { A = nullptr; }
list_of_feature_assignments(A) ::= feature_assignment(F). { A = take(F); }
list_of_feature_assignments(A) ::= list_of_feature_assignments(L) feature_assignment(F). {
  F->setNext(take(L));
  A = take(F);
}
feature_assignment(A) ::= feature_name(N) KEY_ASSIGN expression(E) KEY_SEMICOLON. {
  A = new FeatureAssignment(takeString(take(N)), take(E), nullptr);
}
feature_name(A) ::= IDENTIFIER(T). { A = T; }
feature_name(A) ::= KEY_MONADS. { A = newStringToken("monads"); }
expression(A) ::= signed_integer(V). { A = new Expression(V); }
expression(A) ::= STRING(T). { A = new Expression(takeString(T), kExprString); }
expression(A) ::= IDENTIFIER(T). { A = new Expression(takeString(T), kExprIdentifier); }
expression(A) ::= monad_set(S). { A = new Expression(take(S)); }
expression(A) ::= KEY_OPEN_BRACKET KEY_CLOSE_BRACKET. { A = new Expression(); }
expression(A) ::= KEY_OPEN_BRACKET list_of_integer(L) KEY_CLOSE_BRACKET. {
  std::unique_ptr<IntegerList> integers = takeIntegerList(L);
  A = new Expression(integers.release());
}
expression(A) ::= KEY_OPEN_BRACKET list_of_identifier(L) KEY_CLOSE_BRACKET. {
  std::unique_ptr<StringList> identifiers = takeStringList(L);
  A = new Expression(identifiers.release(), kExprListOfIdentifier);
}
list_of_integer(A) ::= signed_integer(V). { A = appendInteger(nullptr, V); }
list_of_integer(A) ::= list_of_integer(L) KEY_COMMA signed_integer(V). {
  A = appendInteger(L, V);
}
list_of_identifier(A) ::= IDENTIFIER(T). { A = appendName(nullptr, T); }
list_of_identifier(A) ::= list_of_identifier(L) KEY_COMMA IDENTIFIER(T). {
  A = appendName(L, T);
}
create_object_from_id_ds_statement(A) ::= KEY_CREATE KEY_OBJECT KEY_FROM
    id_ds_specification(L) with_id_d_specification(I) object_creation_specification(S). {
  A = new CreateObjectFromID_DsStatement(pEE, std::unique_ptr<ID_D>(take(L)), I, take(S));
}
id_ds_specification(A) ::= choice_number_ID_DS KEY_EQUALS id_d_list(L). { A = take(L); }
choice_number_ID_DS(A) ::= KEY_ID_D. { A = 0; }
choice_number_ID_DS(A) ::= KEY_ID_DS. { A = 0; }
id_d_list(A) ::= id_d(I). { A = take(I); }
id_d_list(A) ::= id_d_list(L) KEY_COMMA id_d(I). {
  I->setNext(take(L));
  A = take(I);
}
id_d(A) ::= id_d_const(V). { A = new ID_D(V, nullptr); }
// The objects' chain owns none of its members: it is freed whole with
// deleteObjectSpecNoOTChain (the statement's destructor, the symbol's).
create_objects_statement(A) ::= KEY_CREATE KEY_OBJECTS KEY_WITH KEY_OBJECT KEY_TYPE
    KEY_OPEN_SQUARE_BRACKET object_type_name(N) KEY_CLOSE_SQUARE_BRACKET
    object_creation_list(L). {
  A = new CreateObjectsStatement(pEE, takeString(take(N)), take(L));
}
object_creation_list(A) ::= object_creation_no_object_type(O). { A = take(O); }
object_creation_list(A) ::= object_creation_list(L) object_creation_no_object_type(O). {
  O->setNext(take(L));
  A = take(O);
}
object_creation_no_object_type(A) ::= KEY_CREATE KEY_OBJECT KEY_FROM monad_specification(M)
    with_id_d_specification(I) KEY_OPEN_SQUARE_BRACKET opt_list_of_feature_assignments(L)
    KEY_CLOSE_SQUARE_BRACKET. {
  A = new ObjectSpecNoOT(take(M), I, take(L), nullptr);
}
update_objects_by_monads_statement(A) ::= KEY_UPDATE choice_number_OBJECTS KEY_BY
    monad_specification(M) object_update_specification(S). {
  // The statement takes the list last, after a base that can run out of
  // memory: the rule holds it until the statement is made.
  std::unique_ptr<MQLMonadSetElement> list(take(M));
  A = new UpdateObjectsByMonadsStatement(pEE, list.get(), take(S));
  list.release();
}
choice_number_OBJECTS(A) ::= KEY_OBJECT. { A = 0; }
choice_number_OBJECTS(A) ::= KEY_OBJECTS. { A = 0; }
object_update_specification(A) ::= KEY_OPEN_SQUARE_BRACKET object_type_name(N)
    list_of_feature_assignments(L) KEY_CLOSE_SQUARE_BRACKET. {
  A = new ObjectSpec(takeString(take(N)), take(L));
}
update_objects_by_id_ds_statement(A) ::= KEY_UPDATE choice_number_OBJECTS KEY_BY
    id_ds_specification(L) object_update_specification(S). {
  // The statement takes the list last, after a base that can run out of
  // memory: the rule holds it until the statement is made.
  std::unique_ptr<ID_D> list(take(L));
  A = new UpdateObjectsByID_DsStatement(pEE, list.get(), take(S));
  list.release();
}
delete_objects_by_monads_statement(A) ::= KEY_DELETE choice_number_OBJECTS KEY_BY
    monad_specification(M) object_deletion_specification(T). {
  std::unique_ptr<std::string> name(takeString(take(T)));
  // The statement takes the list last, after a base that can run out of
  // memory: the rule holds it until the statement is made.
  std::unique_ptr<MQLMonadSetElement> list(take(M));
  A = new DeleteObjectsByMonadsStatement(pEE, list.get(), *name);
  list.release();
}
object_deletion_specification(A) ::= KEY_OPEN_SQUARE_BRACKET object_type_name_to_delete(T)
    KEY_CLOSE_SQUARE_BRACKET. { A = take(T); }
object_type_name_to_delete(A) ::= choice_object_type_or_all(T). { A = take(T); }
delete_objects_by_id_ds_statement(A) ::= KEY_DELETE choice_number_OBJECTS KEY_BY
    id_ds_specification(L) object_deletion_specification(T). {
  std::unique_ptr<std::string> name(takeString(take(T)));
  // The statement takes the list last, after a base that can run out of
  // memory: the rule holds it until the statement is made.
  std::unique_ptr<ID_D> list(take(L));
  A = new DeleteObjectsByID_DsStatement(pEE, list.get(), *name);
  list.release();
}

//////////////////////////////////////////////////////////////////////////////
// GET FEATURES

get_features_statement(A) ::= KEY_GET choice_number_FEATURES feature_list(F) KEY_FROM
    choice_number_OBJECTS KEY_WITH id_ds_specification(L) KEY_OPEN_SQUARE_BRACKET
    object_type_name(N) KEY_CLOSE_SQUARE_BRACKET. {
  A = new GetFeaturesStatement(pEE, take(F), take(L), takeString(take(N)));
}
choice_number_FEATURES(A) ::= KEY_FEATURE. { A = 0; }
choice_number_FEATURES(A) ::= KEY_FEATURES. { A = 0; }
feature_list(A) ::= feature_list_member(M). { A = take(M); }
feature_list(A) ::= feature_list(L) KEY_COMMA feature_list_member(M). {
  M->m_pNext = take(L);
  A = take(M);
}
feature_list_member(A) ::= feature_name(N). {
  A = new FeatureListRecord(takeString(take(N)), nullptr, nullptr);
}
feature_list_member(A) ::= feature_name(N) KEY_OPEN_BRACKET IDENTIFIER(P)
    KEY_CLOSE_BRACKET. {
  A = new FeatureListRecord(takeString(take(N)), takeString(P), nullptr);
}
feature_list_member(A) ::= feature_name(N) KEY_OPEN_BRACKET KEY_MONADS KEY_CLOSE_BRACKET. {
  auto monads = std::make_unique<std::string>("monads");
  A = new FeatureListRecord(takeString(take(N)), monads.release(), nullptr);
}

//////////////////////////////////////////////////////////////////////////////
// QUIT

quit_statement(A) ::= KEY_QUIT. { A = new QuitStatement(pEE); }

//////////////////////////////////////////////////////////////////////////////
// Topographic queries: the query and its block strings

mql_query(A) ::= topograph(T). { A = take(T); }
topograph(A) ::= blocks(B). { A = new Topograph(take(B)); }
blocks(A) ::= using_range_clause(R) block_string(S). { A = new Blocks(take(S), take(R)); }
blocks(A) ::= using_range_clause(R) unordered_group(G). { A = new Blocks(take(G), take(R)); }
block_string0(A) ::= block(B). { A = new BlockString0(take(B)); }
block_string0(A) ::= KEY_OPEN_SQUARE_BRACKET block_string(S) KEY_CLOSE_SQUARE_BRACKET. {
  A = new BlockString0(take(S));
}
block_string1(A) ::= block_string0(S). { A = new BlockString1(take(S)); }
block_string1(A) ::= block_string0(S) KEY_STAR star_monad_set(M). { A = new BlockString1(take(S), take(M)); }
block_string2(A) ::= block_string1(S). { A = new BlockString2(take(S)); }
block_string2(A) ::= block_string1(S) block_string2(R). { A = new BlockString2(take(S), take(R), false); }
block_string2(A) ::= block_string1(S) KEY_EXCLAMATION block_string2(R). {
  A = new BlockString2(take(S), take(R), true);
}
block_string(A) ::= block_string2(S). { A = new BlockString(take(S)); }
block_string(A) ::= block_string2(S) KEY_OR block_string(O). { A = new BlockString(take(S), take(O)); }
// A STAR without a set may repeat any number of times, none included.
star_monad_set(A) ::= . { A = new MQLMonadSetElement(0, MAX_MONAD, nullptr, true); }
star_monad_set(A) ::= monad_set(S). { A = take(S); }

// Using range

using_range_clause(A) ::= . { A = nullptr; }
using_range_clause(A) ::= KEY_RANGE KEY_ALL. { A = nullptr; }
using_range_clause(A) ::= KEY_RANGE KEY_OPEN_BRACKET unsigned_integer(S) KEY_COMMA
    unsigned_integer(E) KEY_CLOSE_BRACKET. { A = new UsingRange(S, E); }
using_range_clause(A) ::= KEY_RANGE KEY_OPEN_BRACKET unsigned_integer(E) KEY_CLOSE_BRACKET. {
  A = new UsingRange(0, E);
}

// Blocks

block(A) ::= object_block(B). { A = new Block(take(B)); }
block(A) ::= power(B). { A = new Block(take(B)); }
block(A) ::= opt_gap_block(B). { A = new Block(take(B)); }
block(A) ::= gap_block(B). { A = new Block(take(B)); }
block(A) ::= notexist_object_block(B). { A = new Block(take(B)); }

// Object blocks

object_block(A) ::= KEY_OPEN_SQUARE_BRACKET object_type_name(N) mark_declaration(M)
    object_reference_declaration(R) retrieval(V) firstlast(F) monad_set_relation_clause(C)
    feature_constraints(K) feature_retrieval(G) opt_blocks(B) KEY_CLOSE_SQUARE_BRACKET. {
  A = new ObjectBlock(takeString(take(N)), takeString(take(M)), takeString(take(R)), V, F,
                      take(C), take(K), take(G), take(B), false);
}
notexist_object_block(A) ::= notexist KEY_OPEN_SQUARE_BRACKET object_type_name(N)
    mark_declaration(M) object_reference_declaration(R) retrieval(V) firstlast(F)
    monad_set_relation_clause(C) feature_constraints(K) feature_retrieval(G) opt_blocks(B)
    KEY_CLOSE_SQUARE_BRACKET. {
  A = new ObjectBlock(takeString(take(N)), takeString(take(M)), takeString(take(R)), V, F,
                      take(C), take(K), take(G), take(B), true);
}
notexist(A) ::= KEY_NOTEXIST. { A = 0; }
notexist(A) ::= KEY_NOTEXISTS. { A = 0; }
object_reference_declaration(A) ::= . { A = newStringToken(""); }
object_reference_declaration(A) ::= KEY_AS object_reference(T). { A = take(T); }
mark_declaration(A) ::= . { A = newStringToken(""); }
mark_declaration(A) ::= MARK(T). { A = T; }
object_reference(A) ::= IDENTIFIER(T). { A = T; }
retrieval(A) ::= . { A = 1; }
retrieval(A) ::= KEY_NORETRIEVE. { A = 0; }
retrieval(A) ::= KEY_RETRIEVE. { A = 1; }
retrieval(A) ::= KEY_FOCUS. { A = 2; }
firstlast(A) ::= . { A = 3; }
firstlast(A) ::= KEY_FIRST. { A = 0; }
firstlast(A) ::= KEY_LAST. { A = 1; }
firstlast(A) ::= KEY_FIRST KEY_AND KEY_LAST. { A = 2; }
opt_blocks(A) ::= . { A = nullptr; }
opt_blocks(A) ::= blocks(B). { A = take(B); }
feature_retrieval(A) ::= KEY_GET feature_list(L). { A = take(L); }
feature_retrieval(A) ::= . { A = nullptr; }

// Monad set relation clause

monad_set_relation_clause(A) ::= monad_set_relation_operation(O) KEY_OPEN_BRACKET
    monad_set_name(N) KEY_COMMA universe_or_substrate(U) KEY_CLOSE_BRACKET. {
  A = new MonadSetRelationClause(O, takeString(take(N)), U);
}
monad_set_relation_clause(A) ::= monad_set_relation_operation(O) KEY_OPEN_BRACKET
    universe_or_substrate(U) KEY_CLOSE_BRACKET. {
  A = new MonadSetRelationClause(O, new std::string("monads"), U);
}
monad_set_relation_clause(A) ::= . {
  A = new MonadSetRelationClause(0, new std::string("monads"), 0);
}
monad_set_relation_operation(A) ::= KEY_PART_OF. { A = 0; }
monad_set_relation_operation(A) ::= KEY_STARTS_IN. { A = 2; }
monad_set_relation_operation(A) ::= KEY_OVERLAP. { A = 1; }
universe_or_substrate(A) ::= KEY_UNIVERSE. { A = 1; }
universe_or_substrate(A) ::= KEY_SUBSTRATE. { A = 0; }

// Feature constraints

feature_constraints(A) ::= . { A = nullptr; }
feature_constraints(A) ::= ffeatures(F). { A = take(F); }
ffeatures(A) ::= fterm(T). { A = new FFeatures(take(T)); }
ffeatures(A) ::= ffeatures(F) KEY_OR fterm(T). {
  auto features = std::unique_ptr<FFeatures>(new FFeatures(take(F), take(T)));
  checkChainLength(pEE, features.get(), "OR");
  A = features.release();
}
fterm(A) ::= ffactor(F). { A = new FTerm(take(F)); }
fterm(A) ::= fterm(T) KEY_AND ffactor(F). {
  auto term = std::unique_ptr<FTerm>(new FTerm(take(T), take(F)));
  checkChainLength(pEE, term.get(), "AND");
  A = term.release();
}
ffactor(A) ::= KEY_NOT ffactor(F). { A = new FFactor(take(F)); }
ffactor(A) ::= KEY_OPEN_BRACKET ffeatures(F) KEY_CLOSE_BRACKET. {
  auto factor = std::unique_ptr<FFactor>(new FFactor(take(F)));
  if (factor->getNesting() == kMaxConstraintNesting + 1) {
    refuse(pEE, "Feature constraints may be nested in at most " +
                    std::to_string(kMaxConstraintNesting) + " pairs of parentheses.\n");
  }
  A = factor.release();
}
ffactor(A) ::= feature_comparison(C). { A = new FFactor(take(C)); }

// Feature comparisons, values and object reference usages

feature_comparison(A) ::= feature_name(F) comparison_operator(O) value(V). {
  A = new FeatureComparison(takeString(take(F)), nullptr, static_cast<eComparisonOp>(O), take(V));
}
feature_comparison(A) ::= computed_feature_name(F) comparison_operator(O) value(V). {
  A = newComputedComparison(take(F), static_cast<eComparisonOp>(O), std::unique_ptr<Value>(take(V)));
}
feature_comparison(A) ::= feature_name(F) KEY_EQUALS KEY_OPEN_BRACKET KEY_CLOSE_BRACKET. {
  auto none = std::make_unique<IntegerList>();
  A = new FeatureComparison(takeString(take(F)), nullptr, kEqual, none.release());
}
feature_comparison(A) ::= feature_name(F) KEY_EQUALS KEY_OPEN_BRACKET list_of_identifier(L)
    KEY_CLOSE_BRACKET. {
  std::unique_ptr<StringList> list = takeStringList(L);
  A = new FeatureComparison(takeString(take(F)), nullptr, kEqual, list.release());
}
feature_comparison(A) ::= feature_name(F) KEY_EQUALS KEY_OPEN_BRACKET list_of_integer(L)
    KEY_CLOSE_BRACKET. {
  std::unique_ptr<IntegerList> list = takeIntegerList(L);
  A = new FeatureComparison(takeString(take(F)), nullptr, kEqual, list.release());
}
feature_comparison(A) ::= feature_name(F) KEY_IN KEY_OPEN_BRACKET list_of_identifier(L)
    KEY_CLOSE_BRACKET. {
  std::unique_ptr<StringList> list = takeStringList(L);
  A = new FeatureComparison(takeString(take(F)), nullptr, kIn, list.release());
}
feature_comparison(A) ::= feature_name(F) KEY_IN KEY_OPEN_BRACKET list_of_integer(L)
    KEY_CLOSE_BRACKET. {
  std::unique_ptr<IntegerList> list = takeIntegerList(L);
  A = new FeatureComparison(takeString(take(F)), nullptr, kIn, list.release());
}
feature_comparison(A) ::= computed_feature_name(F) KEY_IN KEY_OPEN_BRACKET list_of_integer(L)
    KEY_CLOSE_BRACKET. {
  std::unique_ptr<IntegerList> list = takeIntegerList(L);
  A = newComputedComparison(take(F), kIn, std::move(list));
}
feature_comparison(A) ::= feature_name(F) KEY_IN object_reference_usage(U). {
  std::unique_ptr<Value> value(new Value(take(U)));
  A = new FeatureComparison(takeString(take(F)), nullptr, kIn, value.release());
}
feature_comparison(A) ::= computed_feature_name(F) KEY_IN object_reference_usage(U). {
  std::unique_ptr<Value> value(new Value(take(U)));
  A = newComputedComparison(take(F), kIn, std::move(value));
}
computed_feature_name(A) ::= feature_name(F) KEY_OPEN_BRACKET feature_name(P)
    KEY_CLOSE_BRACKET. {
  auto name = std::make_unique<ComputedFeatureName>();
  name->featureName = *F->pString;
  name->parameterName = *P->pString;
  delete take(F);
  delete take(P);
  A = name.release();
}
comparison_operator(A) ::= KEY_EQUALS. { A = 0; }
comparison_operator(A) ::= KEY_LESS_THAN. { A = 1; }
comparison_operator(A) ::= KEY_GREATER_THAN. { A = 2; }
comparison_operator(A) ::= KEY_NOT_EQUAL. { A = 3; }
comparison_operator(A) ::= KEY_LESS_THAN_OR_EQUAL. { A = 4; }
comparison_operator(A) ::= KEY_GREATER_THAN_OR_EQUAL. { A = 5; }
comparison_operator(A) ::= KEY_TILDE. { A = 6; }
comparison_operator(A) ::= KEY_NOT_TILDE. { A = 7; }
comparison_operator(A) ::= KEY_HAS. { A = 9; }
value(A) ::= enum_const(T). { A = new Value(takeString(take(T)), kValEnumConst); }
value(A) ::= signed_integer(I). { A = new Value(I); }
value(A) ::= STRING(T). { A = new Value(takeString(T), kValString); }
value(A) ::= object_reference_usage(U). { A = new Value(take(U)); }
enum_const(A) ::= IDENTIFIER(T). { A = T; }
object_reference_usage(A) ::= object_reference(R) KEY_DOT feature_name(F). {
  A = new ObjectReferenceUsage(takeString(take(R)), takeString(take(F)), nullptr);
}
object_reference_usage(A) ::= object_reference(R) KEY_DOT computed_feature_name(F). {
  auto feature = std::make_unique<std::string>(F->featureName);
  auto parameter = std::make_unique<std::string>(F->parameterName);
  A = new ObjectReferenceUsage(takeString(take(R)), feature.release(), parameter.release());
  delete take(F);
}

// Unordered groups

unordered_group(A) ::= KEY_OPEN_SQUARE_BRACKET KEY_UNORDERED_GROUP object_block_string(S)
    KEY_CLOSE_SQUARE_BRACKET. { A = new UnorderedGroup(take(S)); }
object_block_string(A) ::= object_block(B). { A = new ObjectBlockString(nullptr, take(B)); }
object_block_string(A) ::= object_block_string(S) object_block(B). {
  A = new ObjectBlockString(take(S), take(B));
}

// Gap blocks

opt_gap_block(A) ::= KEY_OPEN_SQUARE_BRACKET KEY_OPT_GAP mark_declaration(M) gap_retrieval(V)
    opt_blocks(B) KEY_CLOSE_SQUARE_BRACKET. { A = new OptGapBlock(V, takeString(take(M)), take(B)); }
gap_retrieval(A) ::= . { A = 0; }
gap_retrieval(A) ::= KEY_NORETRIEVE. { A = 0; }
gap_retrieval(A) ::= KEY_RETRIEVE. { A = 1; }
gap_retrieval(A) ::= KEY_FOCUS. { A = 2; }
gap_block(A) ::= KEY_OPEN_SQUARE_BRACKET KEY_GAP mark_declaration(M) gap_retrieval(V)
    opt_blocks(B) KEY_CLOSE_SQUARE_BRACKET. { A = new GapBlock(V, takeString(take(M)), take(B)); }

// Power blocks

power(A) ::= KEY_POWER restrictor(R). { A = new Power(R); }
power(A) ::= KEY_POWER KEY_BETWEEN limit(L) KEY_AND limit(H). { A = new Power(L, H); }
restrictor(A) ::= . { A = 2100000000; }
restrictor(A) ::= KEY_LESS_THAN limit(L). { A = wrapToInt32(static_cast<std::int64_t>(L) - 1); }
restrictor(A) ::= KEY_LESS_THAN_OR_EQUAL limit(L). { A = L; }
limit(A) ::= INTEGER(T). { A = takeMonadCount(T, "power block limit", pEE); }

//////////////////////////////////////////////////////////////////////////////

%code {
// A failure thrown while a token is fed leaves the stack as it was when the
// failure struck. When a rule's action was under way, each value of its
// right-hand side that the rule has not taken is still in its entry (a rule
// takes a value as it hands it on, and a value lemon freed leaves null), so
// the nonterminals' entries are freed as usual; its tokens may be freed
// already, and the parse loop's list of tokens frees those that are not.
// The rule under way is the one the tables give for the top state and the
// token fed: before each step the top entry holds the state the next action
// is looked up in.
void MQLParserFreeAfterFailure(void* parser, int code, void (*release)(void*)) {
  yyParser* state = static_cast<yyParser*>(parser);
  const YYACTIONTYPE action =
      yy_find_shift_action(static_cast<YYCODETYPE>(code), state->yytos->stateno);
  if (action >= YY_MIN_REDUCE && action <= YY_MAX_REDUCE) {
    const long held = state->yytos - state->yystack;
    const long used = -static_cast<long>(yyRuleInfoNRhs[action - YY_MIN_REDUCE]);
    for (long n = used < held ? used : held; n > 0; --n) {
      yyStackEntry* entry = state->yytos--;
      if (entry->major >= YYNTOKEN) yy_destructor(state, entry->major, &entry->minor);
    }
  }
  MQLParserFree(parser, release);
}

#ifdef NDEBUG
// Tracing exists in debug builds only; elsewhere the switch does nothing.
void MQLParserTrace(FILE* stream, char* prompt) {
  (void)stream;
  (void)prompt;
}
#endif
}

// Value types, declared after the rules so that the nonterminals keep the
// numbers of their first use above.

%type statement_by_itself {Statement*}
%type create_database_statement {Statement*}
%type initialize_database_statement {Statement*}
%type use_statement {Statement*}
%type drop_database_statement {Statement*}
%type vacuum_database_statement {Statement*}
%type create_object_type_statement {Statement*}
%type update_object_type_statement {Statement*}
%type drop_object_type_statement {Statement*}
%type insert_monads_statement {Statement*}
%type delete_monads_statement {Statement*}
%type get_monads_statement {Statement*}
%type monad_set_calculation_statement {Statement*}
%type create_enumeration_statement {Statement*}
%type update_enumeration_statement {Statement*}
%type drop_enumeration_statement {Statement*}
%type create_segment_statement {Statement*}
%type select_statement {Statement*}
%type select_objects_at_statement {Statement*}
%type select_objects_having_monads_in_statement {Statement*}
%type get_aggregate_features_statement {Statement*}
%type get_objects_having_monads_in_statement {Statement*}
%type get_set_from_feature_statement {Statement*}
%type select_object_types_statement {Statement*}
%type select_features_statement {Statement*}
%type select_enumerations_statement {Statement*}
%type select_enumeration_constants_statement {Statement*}
%type select_object_types_which_use_enum_statement {Statement*}
%type select_min_m_statement {Statement*}
%type select_max_m_statement {Statement*}
%type create_object_from_monads_statement {Statement*}
%type create_object_from_id_ds_statement {Statement*}
%type update_objects_by_monads_statement {Statement*}
%type update_objects_by_id_ds_statement {Statement*}
%type delete_objects_by_monads_statement {Statement*}
%type delete_objects_by_id_ds_statement {Statement*}
%type get_features_statement {Statement*}
%type quit_statement {Statement*}
%type create_indexes_statement {Statement*}
%type drop_indexes_statement {Statement*}
%type begin_transaction_statement {Statement*}
%type commit_transaction_statement {Statement*}
%type abort_transaction_statement {Statement*}
%type select_monad_sets_statement {Statement*}
%type get_monad_sets_statement {Statement*}
%type create_monad_set_statement {Statement*}
%type update_monad_set_statement {Statement*}
%type drop_monad_set_statement {Statement*}
%type create_objects_statement {Statement*}

%type database_name {Token*}
%type opt_WITH_KEY {Token*}
%type opt_USING_ENCODING {Token*}
%type on_object_type {Token*}
%type choice_object_type_or_all {Token*}
%type object_type_name {Token*}
%type object_type_to_find {Token*}
%type object_type_name_to_delete {Token*}
%type object_deletion_specification {Token*}
%type feature_name {Token*}
%type monad_set_name {Token*}
%type enumeration_name {Token*}
%type ec_name {Token*}
%type segment_name {Token*}
%type using_monad_feature {Token*}
%type object_reference {Token*}
%type object_reference_declaration {Token*}
%type mark_declaration {Token*}
%type enum_const {Token*}

%type opt_DATABASE {int}
%type opt_OBJECT {int}
%type opt_OBJECTS {int}
%type opt_OBJECTYPE {int}
%type opt_ENUM_ERATION {int}
%type opt_ADD {int}
%type choice_type_types {int}
%type choice_number_OBJECTS {int}
%type choice_number_SET {int}
%type choice_number_ID_DS {int}
%type choice_number_FEATURES {int}
%type choice_ENUM_ERATION {int}
%type opt_ANALYZE {int}
%type opt_if_not_exists {int}
%type opt_with_index {int}
%type opt_from_set {int}
%type opt_computed {int}
%type opt_DEFAULT {int}
%type opt_range_type {int}
%type opt_monad_uniqueness_type {int}
%type opt_string_length {int}
%type monad_set_operator {int}
%type signed_integer {int}
%type unsigned_integer {int}
%type id_d_const {int}
%type with_id_d_specification {int}
%type single_monad_specification {int}
%type focus_specification {int}
%type select_clause {int}
%type ec_initialization {int}
%type comparison_operator {int}
%type retrieval {int}
%type gap_retrieval {int}
%type firstlast {int}
%type notexist {int}
%type monad_set_relation_operation {int}
%type universe_or_substrate {int}
%type restrictor {int}
%type limit {int}

%type opt_ec_initialization {int*}
%type monad_set_name_list {ParserListNode<std::string>*}
%type object_type_name_list {ParserListNode<std::string>*}
%type list_of_identifier {ParserListNode<std::string>*}
%type list_of_integer {ParserListNode<long>*}
%type returning_clause {ReturningClause*}
%type feature_list {FeatureListRecord*}
%type feature_list_member {FeatureListRecord*}
%type feature_retrieval {FeatureListRecord*}
%type computed_feature_name {ComputedFeatureName*}

%type opt_feature_declaration_list {FeatureDeclaration*}
%type feature_declaration_list {FeatureDeclaration*}
%type feature_declaration {FeatureDeclaration*}
%type feature_type {MQLType*}
%type list_feature_type {MQLType*}
%type default_specification {Expression*}
%type expression {Expression*}
%type feature_update_list {FeatureUpdate*}
%type feature_update {FeatureUpdate*}
%type monad_specification {MQLMonadSetElement*}
%type monad_set {MQLMonadSetElement*}
%type monad_set_element_list {MQLMonadSetElement*}
%type monad_set_element {MQLMonadSetElement*}
%type segment_range {MQLMonadSetElement*}
%type in_clause {MQLMonadSetElement*}
%type in_specification {MQLMonadSetElement*}
%type star_monad_set {MQLMonadSetElement*}
%type monad_set_chain {MonadSetChainElement*}
%type ec_declaration_list {ECDeclaration*}
%type ec_declaration {ECDeclaration*}
%type ec_update_list {ECUpdate*}
%type ec_update {ECUpdate*}
%type id_ds_specification {ID_D*}
%type id_d_list {ID_D*}
%type id_d {ID_D*}
%type object_creation_specification {ObjectSpec*}
%type object_update_specification {ObjectSpec*}
%type object_creation_list {ObjectSpecNoOT*}
%type object_creation_no_object_type {ObjectSpecNoOT*}
%type opt_list_of_feature_assignments {FeatureAssignment*}
%type list_of_feature_assignments {FeatureAssignment*}
%type feature_assignment {FeatureAssignment*}
%type aggregate_feature_list {AggregateFeature*}
%type aggregate_feature {AggregateFeature*}
%type aggregate_feature_comparison {FeatureComparison*}
%type feature_comparison {FeatureComparison*}
%type with_max_range_clause {MaxRange*}
%type where_clause {Topograph*}
%type mql_query {Topograph*}
%type topograph {Topograph*}
%type blocks {Blocks*}
%type opt_blocks {Blocks*}
%type using_range_clause {UsingRange*}
%type block_string {BlockString*}
%type block_string0 {BlockString0*}
%type block_string1 {BlockString1*}
%type block_string2 {BlockString2*}
%type block {Block*}
%type object_block {ObjectBlock*}
%type notexist_object_block {ObjectBlock*}
%type opt_gap_block {OptGapBlock*}
%type gap_block {GapBlock*}
%type power {Power*}
%type unordered_group {UnorderedGroup*}
%type object_block_string {ObjectBlockString*}
%type monad_set_relation_clause {MonadSetRelationClause*}
%type feature_constraints {FFeatures*}
%type ffeatures {FFeatures*}
%type fterm {FTerm*}
%type ffactor {FFactor*}
%type value {Value*}
%type object_reference_usage {ObjectReferenceUsage*}

// Destructors: what a symbol's value owns is freed when lemon drops it
// (syntax error, stack overflow, or freeing the parser with values on it).

%destructor statement_by_itself { releaseValue($$); }
%destructor create_database_statement { releaseValue($$); }
%destructor initialize_database_statement { releaseValue($$); }
%destructor use_statement { releaseValue($$); }
%destructor drop_database_statement { releaseValue($$); }
%destructor vacuum_database_statement { releaseValue($$); }
%destructor create_object_type_statement { releaseValue($$); }
%destructor update_object_type_statement { releaseValue($$); }
%destructor drop_object_type_statement { releaseValue($$); }
%destructor insert_monads_statement { releaseValue($$); }
%destructor delete_monads_statement { releaseValue($$); }
%destructor get_monads_statement { releaseValue($$); }
%destructor monad_set_calculation_statement { releaseValue($$); }
%destructor create_enumeration_statement { releaseValue($$); }
%destructor update_enumeration_statement { releaseValue($$); }
%destructor drop_enumeration_statement { releaseValue($$); }
%destructor create_segment_statement { releaseValue($$); }
%destructor select_statement { releaseValue($$); }
%destructor select_objects_at_statement { releaseValue($$); }
%destructor select_objects_having_monads_in_statement { releaseValue($$); }
%destructor get_aggregate_features_statement { releaseValue($$); }
%destructor get_objects_having_monads_in_statement { releaseValue($$); }
%destructor get_set_from_feature_statement { releaseValue($$); }
%destructor select_object_types_statement { releaseValue($$); }
%destructor select_features_statement { releaseValue($$); }
%destructor select_enumerations_statement { releaseValue($$); }
%destructor select_enumeration_constants_statement { releaseValue($$); }
%destructor select_object_types_which_use_enum_statement { releaseValue($$); }
%destructor select_min_m_statement { releaseValue($$); }
%destructor select_max_m_statement { releaseValue($$); }
%destructor create_object_from_monads_statement { releaseValue($$); }
%destructor create_object_from_id_ds_statement { releaseValue($$); }
%destructor update_objects_by_monads_statement { releaseValue($$); }
%destructor update_objects_by_id_ds_statement { releaseValue($$); }
%destructor delete_objects_by_monads_statement { releaseValue($$); }
%destructor delete_objects_by_id_ds_statement { releaseValue($$); }
%destructor get_features_statement { releaseValue($$); }
%destructor quit_statement { releaseValue($$); }
%destructor create_indexes_statement { releaseValue($$); }
%destructor drop_indexes_statement { releaseValue($$); }
%destructor begin_transaction_statement { releaseValue($$); }
%destructor commit_transaction_statement { releaseValue($$); }
%destructor abort_transaction_statement { releaseValue($$); }
%destructor select_monad_sets_statement { releaseValue($$); }
%destructor get_monad_sets_statement { releaseValue($$); }
%destructor create_monad_set_statement { releaseValue($$); }
%destructor update_monad_set_statement { releaseValue($$); }
%destructor drop_monad_set_statement { releaseValue($$); }
%destructor create_objects_statement { releaseValue($$); }

%destructor database_name { delete $$; $$ = nullptr; }
%destructor opt_WITH_KEY { delete $$; $$ = nullptr; }
%destructor opt_USING_ENCODING { delete $$; $$ = nullptr; }
%destructor on_object_type { delete $$; $$ = nullptr; }
%destructor choice_object_type_or_all { delete $$; $$ = nullptr; }
%destructor object_type_name { delete $$; $$ = nullptr; }
%destructor object_type_to_find { delete $$; $$ = nullptr; }
%destructor object_type_name_to_delete { delete $$; $$ = nullptr; }
%destructor object_deletion_specification { delete $$; $$ = nullptr; }
%destructor feature_name { delete $$; $$ = nullptr; }
%destructor monad_set_name { delete $$; $$ = nullptr; }
%destructor enumeration_name { delete $$; $$ = nullptr; }
%destructor ec_name { delete $$; $$ = nullptr; }
%destructor segment_name { delete $$; $$ = nullptr; }
%destructor using_monad_feature { delete $$; $$ = nullptr; }
%destructor object_reference { delete $$; $$ = nullptr; }
%destructor object_reference_declaration { delete $$; $$ = nullptr; }
%destructor mark_declaration { delete $$; $$ = nullptr; }
%destructor enum_const { delete $$; $$ = nullptr; }

%destructor opt_ec_initialization { delete $$; $$ = nullptr; }
%destructor monad_set_name_list { delete $$; $$ = nullptr; }
%destructor object_type_name_list { delete $$; $$ = nullptr; }
%destructor list_of_identifier { delete $$; $$ = nullptr; }
%destructor list_of_integer { delete $$; $$ = nullptr; }
%destructor returning_clause { delete $$; $$ = nullptr; }
%destructor feature_list { delete $$; $$ = nullptr; }
%destructor feature_list_member { delete $$; $$ = nullptr; }
%destructor feature_retrieval { delete $$; $$ = nullptr; }
%destructor computed_feature_name { delete $$; $$ = nullptr; }

%destructor opt_feature_declaration_list { releaseValue($$); }
%destructor feature_declaration_list { releaseValue($$); }
%destructor feature_declaration { releaseValue($$); }
%destructor feature_type { releaseValue($$); }
%destructor list_feature_type { releaseValue($$); }
%destructor default_specification { releaseValue($$); }
%destructor expression { releaseValue($$); }
%destructor feature_update_list { releaseValue($$); }
%destructor feature_update { releaseValue($$); }
%destructor monad_specification { releaseValue($$); }
%destructor monad_set { releaseValue($$); }
%destructor monad_set_element_list { releaseValue($$); }
%destructor monad_set_element { releaseValue($$); }
%destructor segment_range { releaseValue($$); }
%destructor in_clause { releaseValue($$); }
%destructor in_specification { releaseValue($$); }
%destructor star_monad_set { releaseValue($$); }
%destructor monad_set_chain { releaseValue($$); }
%destructor ec_declaration_list { releaseValue($$); }
%destructor ec_declaration { releaseValue($$); }
%destructor ec_update_list { releaseValue($$); }
%destructor ec_update { releaseValue($$); }
%destructor id_ds_specification { releaseValue($$); }
%destructor id_d_list { releaseValue($$); }
%destructor id_d { releaseValue($$); }
%destructor object_creation_specification { releaseValue($$); }
%destructor object_update_specification { releaseValue($$); }
%destructor object_creation_list { deleteObjectSpecNoOTChain($$); $$ = nullptr; }
%destructor object_creation_no_object_type { releaseValue($$); }
%destructor opt_list_of_feature_assignments { releaseValue($$); }
%destructor list_of_feature_assignments { releaseValue($$); }
%destructor feature_assignment { releaseValue($$); }
%destructor aggregate_feature_list { releaseValue($$); }
%destructor aggregate_feature { releaseValue($$); }
%destructor aggregate_feature_comparison { releaseValue($$); }
%destructor feature_comparison { releaseValue($$); }
%destructor with_max_range_clause { releaseValue($$); }
%destructor where_clause { releaseValue($$); }
%destructor mql_query { releaseValue($$); }
%destructor topograph { releaseValue($$); }
%destructor blocks { releaseValue($$); }
%destructor opt_blocks { releaseValue($$); }
%destructor using_range_clause { releaseValue($$); }
%destructor block_string { releaseValue($$); }
%destructor block_string0 { releaseValue($$); }
%destructor block_string1 { releaseValue($$); }
%destructor block_string2 { releaseValue($$); }
%destructor block { releaseValue($$); }
%destructor object_block { releaseValue($$); }
%destructor notexist_object_block { releaseValue($$); }
%destructor opt_gap_block { releaseValue($$); }
%destructor gap_block { releaseValue($$); }
%destructor power { releaseValue($$); }
%destructor unordered_group { releaseValue($$); }
%destructor object_block_string { releaseValue($$); }
%destructor monad_set_relation_clause { releaseValue($$); }
%destructor feature_constraints { releaseValue($$); }
%destructor ffeatures { releaseValue($$); }
%destructor fterm { releaseValue($$); }
%destructor ffactor { releaseValue($$); }
%destructor value { releaseValue($$); }
%destructor object_reference_usage { releaseValue($$); }
