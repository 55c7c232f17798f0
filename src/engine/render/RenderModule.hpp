#pragma once
// The rendering facilities' hook into the frame: particles after Update, trails,
// level of detail and immediate-mode drawing after LateUpdate, and their reset.
namespace engine::RenderModule {

// Makes sure the module's frame hook is registered (called by its components).
void Ensure();
// Immediate-mode drawing was touched: the next frame start clears it.
void GuiTouched();

}  // namespace engine::RenderModule
