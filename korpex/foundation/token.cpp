/*
 * Creates tokens, keeps those made by a LiveTokens on a ring through m_head so that whatever is
 * left is deleted with it, and compares and describes tokens by their tag.
 */
#include "token.h"

#include <cstring>

#include "string_func.h"

Token* newToken() { return new Token(); }

Token::~Token() {
  // A null pLiveNext means the token is on no ring, so there are no neighbours to join up.
  if (pLiveNext == nullptr) return;
  pLiveNext->pLivePrev = pLivePrev;
  pLivePrev->pLiveNext = pLiveNext;
}

LiveTokens::LiveTokens() {
  m_head.pLivePrev = &m_head;
  m_head.pLiveNext = &m_head;
}

// Each delete runs ~Token, which takes that token off the ring; without this the loop would never
// reach its end.
LiveTokens::~LiveTokens() {
  while (m_head.pLiveNext != &m_head) delete m_head.pLiveNext;
}

Token* LiveTokens::newToken() {
  Token* token = new Token();
  token->pLivePrev = m_head.pLivePrev;
  token->pLiveNext = &m_head;
  m_head.pLivePrev->pLiveNext = token;
  m_head.pLivePrev = token;
  return token;
}

bool tokenHasTag(const Token& token, const char* tag) {
  if (token.tag == nullptr || tag == nullptr) return token.tag == tag;
  return std::strcmp(token.tag, tag) == 0;
}

std::string describeToken(const Token& token) {
  if (token.tag == nullptr) return "<<EOF>>";
  if (tokenHasTag(token, kTokenTagString)) {
    return "the string '" + (token.pString ? *token.pString : std::string()) + "'";
  }
  if (tokenHasTag(token, kTokenTagInteger)) {
    return "the integer " + int64ToString(token.integer);
  }
  if (tokenHasTag(token, kTokenTagChar)) {
    static const char kHex[] = "0123456789abcdef";
    // Without the cast a negative char would give a negative index into kHex. Byte 0xe9 splits
    // into 14 and 9 and prints as 0xe9.
    const unsigned char c = static_cast<unsigned char>(token.character);
    return std::string("the character 0x") + kHex[c >> 4] + kHex[c & 0xF];
  }
  return std::string("the token ") + token.tag;
}
