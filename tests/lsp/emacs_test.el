;;; emacs_test.el --- velmark-lsp driven by Emacs through eglot  -*- lexical-binding: t -*-

;; Run by editor_round_trip.sh in batch with the repository's velmark-mode.el
;; and tests/support/eglot_support.el loaded: opens the map file named by VELMARK_MAP, which the mode reads as
;; code page 437 with DOS line ends and serves with velmark-lsp (VELMARK_LSP)
;; through eglot, waits for the diagnostics, applies the preferred quick fix
;; of the one-sided link, formats the buffer through the server and saves
;; it. What it saw goes to VELMARK_REPORT, one fact a line; any failure ends
;; Emacs with status 1.

;;; Code:

(require 'cl-lib)

(defun velmark-test-report (format-string &rest arguments)
  "Add a line to the report."
  (let ((coding-system-for-write 'utf-8-unix))  ; not the map file's
    (write-region (concat (apply #'format format-string arguments) "\n") nil (getenv "VELMARK_REPORT") t 'silent)))

(defconst velmark-test-wanted "QQ7JK: not in QR1KA's linklist")

(defun velmark-test-wanted-diagnostic ()
  "The diagnostic of the one-sided link, if it is shown."
  (cl-find-if (lambda (diagnostic) (string-suffix-p velmark-test-wanted (flymake-diagnostic-text diagnostic)))
              (flymake-diagnostics)))

(setq velmark-server-command (list (getenv "VELMARK_LSP"))
      velmark-settings '(:headerLines 4))

(condition-case failure
    (progn
      (find-file (getenv "VELMARK_MAP"))
      (velmark-test-report "coding %s" buffer-file-coding-system)
      ;; eglot-ensure connects after the command that opened the buffer.
      (run-hooks 'post-command-hook)
      (unless (velmark-test-wait-for #'eglot-current-server) (error "Eglot started no server"))
      (let ((diagnostic (and (velmark-test-wait-for #'velmark-test-wanted-diagnostic)
                             (velmark-test-wanted-diagnostic))))
        (unless diagnostic (error "No diagnostic \"%s\"" velmark-test-wanted))
        (velmark-test-report "diagnostic %d %s" (line-number-at-pos (flymake-diagnostic-beg diagnostic))
                             velmark-test-wanted)
        (let* ((actions (jsonrpc-request
                         (eglot-current-server) :textDocument/codeAction
                         (list :textDocument (eglot--TextDocumentIdentifier)
                               :range (list :start (eglot--pos-to-lsp-position (flymake-diagnostic-beg diagnostic))
                                            :end (eglot--pos-to-lsp-position (flymake-diagnostic-end diagnostic)))
                               :context (list :diagnostics [] :only ["quickfix"]))))
               (preferred (cl-find-if (lambda (action) (eq (plist-get action :isPreferred) t)) actions)))
          (unless preferred (error "No preferred quick fix"))
          (velmark-test-report "quickfix %s" (plist-get preferred :title))
          (eglot--apply-workspace-edit (plist-get preferred :edit))))
      ;; Eglot tells the server of a change once Emacs is idle, which a batch
      ;; run never is: it is told now.
      (eglot--signal-textDocument/didChange)
      ;; The fix is a change like any: the server judges the buffer again.
      (unless (velmark-test-wait-for (lambda () (null (velmark-test-wanted-diagnostic))))
        (error "The diagnostic stayed after the fix"))
      (eglot-format-buffer)
      (save-buffer)
      (velmark-test-report "written")
      (kill-emacs 0))
  (error (velmark-test-report "FAILED: %s" (error-message-string failure))
         (kill-emacs 1)))

;;; emacs_test.el ends here
