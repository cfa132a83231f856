;;; eglot_support.el --- What the Emacs tests share  -*- lexical-binding: t; -*-

;;; Commentary:

;; Loaded before a test of velmark-mode.el with eglot: eglot itself, and a
;; wait for what the server's answers make true.

;;; Code:

(require 'flymake)
;; Eglot is Emacs's own from Emacs 29 on, Debian's package (elpa-eglot) before.
(unless (require 'eglot nil t)
  (add-to-list 'package-directory-list "/usr/share/emacs/site-lisp/elpa")
  (package-initialize)
  (require 'eglot))

(defun velmark-test-wait-for (predicate)
  "Wait up to 15 s for PREDICATE to hold, checking the diagnostics anew."
  (let ((deadline (+ (float-time) 15)))
    (while (and (not (funcall predicate)) (< (float-time) deadline))
      (accept-process-output nil 0.05)
      (flymake-start))
    (funcall predicate)))

(provide 'eglot_support)
;;; eglot_support.el ends here
