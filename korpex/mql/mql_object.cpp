/*
 * Keeps the features registered for an object together with their current values. Features and
 * values are parallel lists: a feature's position, found by name without regard to case, is also
 * the index of its value. Features are registered first, after which values can be refilled from
 * one InstObject after another.
 */
#include "mql_object.h"

#include "inst_object.h"
#include "korpex_exception.h"
#include "ovex_value.h"
#include "string_func.h"

MQLObject::MQLObject() {}

MQLObject::~MQLObject() {}

void MQLObject::addFeatureInfo(const FeatureInfo& feature) {
  const std::string name = feature.getHumanReadableFeatureName();
  for (const FeatureInfo& registered : m_feature_infos) {
    if (compareNoCase(registered.getHumanReadableFeatureName(), name) == 0) return;
  }
  m_feature_infos.push_back(feature);
  // Adds an empty slot to keep both lists equally long; until values are set, getValue() returns
  // null for it.
  m_values.emplace_back();
}

short MQLObject::getFeatureIndex(const std::string& name) const {
  short index = 0;
  for (const FeatureInfo& registered : m_feature_infos) {
    if (compareNoCase(registered.getHumanReadableFeatureName(), name) == 0) return index;
    ++index;
  }
  KORPEX_THROW(KorpexException,
               "We shouldn't get here, since it should have been in m_feature_infos");
}

void MQLObject::setValuesFromInstObject(const InstObject& object) {
  for (std::size_t i = 0; i < m_values.size(); ++i) {
    // The object must hold its features in registration order, since values are matched by index
    // and not by name.
    m_values[i].reset(new OvexValue(object.getFeature(static_cast<int>(i))));
  }
}

const OvexValue* MQLObject::getValue(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= m_values.size()) return nullptr;
  return m_values[index].get();
}

const std::vector<std::string>& MQLObject::getHumanReadableFeatureNames() {
  // The list is built once and then reused, so registration must be finished before the first
  // call.
  if (!m_pFeatureNames) {
    m_pFeatureNames.reset(new std::vector<std::string>());
    for (const FeatureInfo& registered : m_feature_infos) {
      m_pFeatureNames->push_back(registered.getHumanReadableFeatureName());
    }
  }
  return *m_pFeatureNames;
}
