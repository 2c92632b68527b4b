#pragma once
// The store's rating prompt. Linux has no application store to ask: a request finds
// the application's first window, as the prompt would need one, and shows nothing.
namespace ts::storereview {

// False when the application has no window to ask in; true otherwise (the store
// decides about the prompt, and here there is none).
bool requestReviewInFirstWindow();

}  // namespace ts::storereview
