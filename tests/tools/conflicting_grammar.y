// An ambiguous grammar (a A a A a groups two ways) for lemon_conflicts.cmake.
%token A.
start ::= expression.
expression ::= expression A expression.
expression ::= A.
