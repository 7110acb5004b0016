// QueryNode: the numbered part of the query-tree nodes that other nodes and
// the execution environment refer to by number (object blocks, feature
// constraint trees, block strings).
//
// The number is 0 until the weed step registers the node in the execution
// environment's node table (MQLExecEnv::addNode), which then writes the
// node's index here. The kind tells a reader of the table which node class
// holds this part.
#ifndef MQL_QUERY_NODE_H
#define MQL_QUERY_NODE_H

enum eQueryNodeKind {
  kQNBlockString2 = 0,
  kQNObjectBlockBase = 1,
  kQNFFeatures = 2
};

class QueryNode {
 public:
  explicit QueryNode(eQueryNodeKind kind = kQNBlockString2) : m_node_number(0), m_node_kind(kind) {}

  int getNodeNumber() const { return m_node_number; }
  eQueryNodeKind getNodeKind() const { return static_cast<eQueryNodeKind>(m_node_kind); }

  int m_node_number;
  int m_node_kind;
};

#endif  // MQL_QUERY_NODE_H
