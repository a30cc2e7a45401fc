/*
 * Lets a family's edits work on the service they are part of, by casting the family down to it.
 * The remaining members go through Service(), to its engine or to the call that ends an edit.
 */
#pragma once

// What the sources of EngineService's edit families share: the service, the
// engine, and the definitions of the family base's members.
#include "engine/Engine.h"
#include "shell/engine/EngineService.h"

namespace zamo {

template <typename Family>
EngineService& EngineEditFamily<Family>::Service() {
    // Casts in two steps, base to Family to EngineService, with no check at run time; it holds
    // only while EngineService derives from Family and the object is one.
    return static_cast<EngineService&>(static_cast<Family&>(*this));
}

template <typename Family>
const EngineService& EngineEditFamily<Family>::Service() const {
    return static_cast<const EngineService&>(static_cast<const Family&>(*this));
}

template <typename Family>
zamo::Engine& EngineEditFamily<Family>::Core() {
    return *Service().engine_;
}

template <typename Family>
const zamo::Engine& EngineEditFamily<Family>::Core() const {
    return *Service().engine_;
}

template <typename Family>
void EngineEditFamily<Family>::Refresh() {
    Service().RefreshComposite();
}

template <typename Family>
void EngineEditFamily<Family>::RefreshAndNotify() {
    Service().RefreshAndNotify();
}

template <typename Family>
void EngineEditFamily<Family>::RefreshAndNotifyOnce() {
    Service().RefreshAndNotifyOnce();
}

template <typename Family>
void EngineEditFamily<Family>::Notify() {
    Service().Changed();
}

template <typename Family>
void EngineEditFamily<Family>::EndHeldGesture() {
    Service().HeldGestureEnding();
}

}  // namespace zamo
